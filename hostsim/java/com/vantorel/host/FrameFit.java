package com.vantorel.host;

/**
 * Where a frame is drawn in an area with its aspect kept: as large as fits, centred, with bars
 * beside or above it. The window draws with it and the mouse maps back through it, so a finger
 * lands on the frame pixel that is shown under the pointer.
 */
final class FrameFit {
    final int frameWidth;
    final int frameHeight;
    // The frame's picture in the area, in area pixels.
    final int x;
    final int y;
    final int width;
    final int height;

    private FrameFit(int frameWidth, int frameHeight, int x, int y, int width, int height) {
        this.frameWidth = frameWidth;
        this.frameHeight = frameHeight;
        this.x = x;
        this.y = y;
        this.width = width;
        this.height = height;
    }

    /** The frame fitted into an area of the given size (each at least one pixel). */
    static FrameFit of(int frameWidth, int frameHeight, int areaWidth, int areaHeight) {
        int[] size = scaled(frameWidth, frameHeight, Math.max(1, areaWidth), Math.max(1, areaHeight),
                Double.POSITIVE_INFINITY);
        return new FrameFit(frameWidth, frameHeight, (areaWidth - size[0]) / 2,
                (areaHeight - size[1]) / 2, size[0], size[1]);
    }

    /** The window's first size: the frame's own, or smaller to fit the screen; never larger. */
    static int[] windowSize(int frameWidth, int frameHeight, int screenWidth, int screenHeight) {
        return scaled(frameWidth, frameHeight, Math.max(16, screenWidth), Math.max(16, screenHeight), 1.0);
    }

    private static int[] scaled(int frameWidth, int frameHeight, int areaWidth, int areaHeight,
            double largest) {
        double scale = Math.min(largest,
                Math.min((double) areaWidth / frameWidth, (double) areaHeight / frameHeight));
        return new int[] {
            Math.max(1, Math.min(areaWidth, (int) Math.round(frameWidth * scale))),
            Math.max(1, Math.min(areaHeight, (int) Math.round(frameHeight * scale)))};
    }

    /** Whether the area pixel shows the frame (not a bar). */
    boolean shows(int areaX, int areaY) {
        return areaX >= x && areaX < x + width && areaY >= y && areaY < y + height;
    }

    /** The frame point under the middle of an area pixel, kept on the frame. */
    float[] toFrame(int areaX, int areaY) {
        double fx = (areaX + 0.5 - x) * frameWidth / width;
        double fy = (areaY + 0.5 - y) * frameHeight / height;
        return new float[] {
            (float) Math.max(0, Math.min(frameWidth, fx)), (float) Math.max(0, Math.min(frameHeight, fy))};
    }

    /** Where a frame point is shown in the area. */
    float[] toArea(float frameX, float frameY) {
        return new float[] {
            (float) (x + (double) frameX * width / frameWidth),
            (float) (y + (double) frameY * height / frameHeight)};
    }
}
