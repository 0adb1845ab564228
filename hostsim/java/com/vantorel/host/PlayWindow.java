package com.vantorel.host;

import com.vantorel.stage.Engine;
import java.awt.AWTError;
import java.awt.Color;
import java.awt.Dimension;
import java.awt.Font;
import java.awt.FontMetrics;
import java.awt.Graphics;
import java.awt.Graphics2D;
import java.awt.GraphicsEnvironment;
import java.awt.HeadlessException;
import java.awt.Insets;
import java.awt.KeyboardFocusManager;
import java.awt.Rectangle;
import java.awt.RenderingHints;
import java.awt.Toolkit;
import java.awt.event.KeyEvent;
import java.awt.event.MouseAdapter;
import java.awt.event.MouseEvent;
import java.awt.event.WindowAdapter;
import java.awt.event.WindowEvent;
import java.awt.image.BufferedImage;
import java.awt.image.DataBufferInt;
import java.lang.reflect.InvocationTargetException;
import java.util.List;
import java.util.Locale;
import javax.swing.JComponent;
import javax.swing.JFrame;
import javax.swing.JOptionPane;
import javax.swing.SwingUtilities;
import javax.swing.WindowConstants;

/**
 * The desktop as the phone: a window that shows every frame the engine draws, scaled to fit with
 * its aspect kept, where the mouse is the finger. The left button is finger 0, which follows the
 * pointer while held; the right button (or Shift with the left) is finger 1, which rests where it
 * went down, so the wheel-finger button can be held while the pointer plucks. Esc is the back key
 * and closing the window ends the app. The host's pages that the desktop has not (toasts, the
 * settings...) show as a line at the bottom for a moment; the song library is a list to choose from.
 *
 * <p>Mouse and keys arrive on the toolkit's thread and are handed to the engine thread, where
 * every call into the core is made.
 */
final class PlayWindow {
    private static final long NOTE_NANOS = 2_000_000_000L;
    private static final int FINGERS = 2;
    private static final String TITLE = "pipa play";

    private final DesktopHost host;
    private final int frameWidth;
    private final int frameHeight;
    private final JFrame window;
    private final View view = new View();

    // The frame on show and the one being drawn: the engine draws into one while the window
    // paints the other, and they change places under the lock.
    private final Object frameLock = new Object();
    private BufferedImage shown;
    private BufferedImage drawing;
    private int[] drawingPixels;
    private int[] shownPixels;

    private volatile String note = null;
    private volatile long noteUntil = 0;

    // Engine thread.
    private DesktopAnswers answers;
    private LiveSound sound;
    private int toastsSeen = 0;
    private int pagesSeen = 0;

    // Toolkit thread.
    private final boolean[] down = new boolean[FINGERS];
    private final int[] heldButton = new int[FINGERS];
    private final float[][] fingerAt = new float[FINGERS][];
    private boolean backHeld = false;

    private enum Phase { BEGIN, MOVE, END }

    /** The frame's picture: black bars around the fitted frame, a note over its bottom. */
    private final class View extends JComponent {
        private static final long serialVersionUID = 1L;

        FrameFit fit() {
            return FrameFit.of(frameWidth, frameHeight, getWidth(), getHeight());
        }

        @Override
        protected void paintComponent(Graphics g) {
            FrameFit fit = fit();
            g.setColor(Color.BLACK);
            g.fillRect(0, 0, getWidth(), getHeight());
            Graphics2D g2 = (Graphics2D) g.create();
            try {
                g2.setRenderingHint(RenderingHints.KEY_INTERPOLATION,
                        RenderingHints.VALUE_INTERPOLATION_BILINEAR);
                synchronized (frameLock) {
                    g2.drawImage(shown, fit.x, fit.y, fit.width, fit.height, null);
                }
                paintNote(g2, fit);
            } finally {
                g2.dispose();
            }
            Toolkit.getDefaultToolkit().sync();
        }

        private void paintNote(Graphics2D g, FrameFit fit) {
            String text = note;
            if (text == null || System.nanoTime() > noteUntil) return;
            g.setRenderingHint(RenderingHints.KEY_TEXT_ANTIALIASING, RenderingHints.VALUE_TEXT_ANTIALIAS_ON);
            g.setFont(new Font(Font.DIALOG, Font.PLAIN, Math.max(12, fit.height / 40)));
            FontMetrics m = g.getFontMetrics();
            int w = m.stringWidth(text) + 2 * m.getHeight();
            int h = m.getHeight() * 2;
            int x = fit.x + (fit.width - w) / 2;
            int y = fit.y + fit.height - 3 * h;
            g.setColor(new Color(0, 0, 0, 190));
            g.fillRoundRect(x, y, w, h, h, h);
            g.setColor(Color.WHITE);
            g.drawString(text, x + m.getHeight(), y + (h - m.getHeight()) / 2 + m.getAscent());
        }
    }

    private PlayWindow(DesktopHost host, DesktopOptions options) {
        this.host = host;
        frameWidth = options.frameWidth;
        frameHeight = options.frameHeight;
        shown = new BufferedImage(frameWidth, frameHeight, BufferedImage.TYPE_INT_RGB);
        drawing = new BufferedImage(frameWidth, frameHeight, BufferedImage.TYPE_INT_RGB);
        shownPixels = pixelsOf(shown);
        drawingPixels = pixelsOf(drawing);

        window = new JFrame(TITLE);
        window.setDefaultCloseOperation(WindowConstants.DO_NOTHING_ON_CLOSE);
        window.add(view);
        window.pack();  // displayable, so the decorations' size is known
        Insets edge = window.getInsets();
        Rectangle screen = GraphicsEnvironment.getLocalGraphicsEnvironment().getMaximumWindowBounds();
        int[] size = FrameFit.windowSize(frameWidth, frameHeight,
                screen.width - edge.left - edge.right, screen.height - edge.top - edge.bottom);
        view.setPreferredSize(new Dimension(size[0], size[1]));
        window.pack();
        window.setLocation(screen.x + (screen.width - window.getWidth()) / 2,
                screen.y + (screen.height - window.getHeight()) / 2);
        listen();
        window.setVisible(true);
    }

    private static int[] pixelsOf(BufferedImage image) {
        return ((DataBufferInt) image.getRaster().getDataBuffer()).getData();
    }

    /**
     * Opens the window for the host; null, with one line on stderr, where no window can be
     * opened (no display, or one that cannot be reached).
     */
    static PlayWindow open(DesktopHost host, DesktopOptions options) {
        String program = options.program;
        if (GraphicsEnvironment.isHeadless()) {
            System.err.println(program + ": no display to open a window on (DISPLAY is not set)");
            return null;
        }
        PlayWindow[] made = new PlayWindow[1];
        try {
            SwingUtilities.invokeAndWait(() -> made[0] = new PlayWindow(host, options));
            return made[0];
        } catch (InvocationTargetException e) {
            Throwable why = e.getCause() != null ? e.getCause() : e;
            System.err.println(program + ": cannot open a window: " + why.getMessage());
        } catch (AWTError | HeadlessException e) {
            System.err.println(program + ": cannot open a window: " + e.getMessage());
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            System.err.println(program + ": interrupted while opening the window");
        }
        return null;
    }

    /** On the engine thread, before the first frame: the host's answers and the speakers. */
    void attach(DesktopAnswers answers, LiveSound sound) {
        this.answers = answers;
        this.sound = sound;
        answers.onLibraryOpened(() -> SwingUtilities.invokeLater(this::chooseSong));
    }

    /** On the engine thread after every frame: shows it, and what the host's pages said. */
    void afterFrame() {
        if (Engine.nativeFramePixels(drawingPixels)) {
            synchronized (frameLock) {
                BufferedImage image = shown;
                int[] pixels = shownPixels;
                shown = drawing;
                shownPixels = drawingPixels;
                drawing = image;
                drawingPixels = pixels;
            }
            view.repaint();
        }
        List<String> toasts = answers.toasts();
        while (toastsSeen < toasts.size()) show(toasts.get(toastsSeen++));
        List<String> pages = answers.pages();
        for (; pagesSeen < pages.size(); ++pagesSeen) {
            String page = pages.get(pagesSeen);
            if (!page.equals("song library") && !page.equals("app closes")) show("(the host's " + page + ")");
        }
    }

    private void show(String text) {
        note = text;
        noteUntil = System.nanoTime() + NOTE_NANOS;
    }

    /** Once the run has ended: the window goes. */
    void close() {
        try {
            SwingUtilities.invokeAndWait(window::dispose);
        } catch (InvocationTargetException e) {
            System.err.println(TITLE + ": closing the window: " + e.getCause());
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    private void listen() {
        MouseAdapter mouse = new MouseAdapter() {
            @Override
            public void mousePressed(MouseEvent e) {
                int finger = fingerOf(e);
                FrameFit fit = view.fit();
                if (finger < 0 || down[finger] || !fit.shows(e.getX(), e.getY())) return;
                down[finger] = true;
                heldButton[finger] = e.getButton();
                fingerAt[finger] = fit.toFrame(e.getX(), e.getY());
                send(finger, Phase.BEGIN, fingerAt[finger]);
            }

            @Override
            public void mouseDragged(MouseEvent e) {
                if (!down[0]) return;
                float[] at = view.fit().toFrame(e.getX(), e.getY());
                if (at[0] == fingerAt[0][0] && at[1] == fingerAt[0][1]) return;
                fingerAt[0] = at;
                send(0, Phase.MOVE, at);
            }

            @Override
            public void mouseReleased(MouseEvent e) {
                for (int finger = 0; finger < FINGERS; ++finger) {
                    if (!down[finger] || heldButton[finger] != e.getButton()) continue;
                    down[finger] = false;
                    if (finger == 0) fingerAt[0] = view.fit().toFrame(e.getX(), e.getY());
                    send(finger, Phase.END, fingerAt[finger]);
                }
            }
        };
        view.addMouseListener(mouse);
        view.addMouseMotionListener(mouse);
        KeyboardFocusManager.getCurrentKeyboardFocusManager().addKeyEventDispatcher(e -> {
            java.awt.Component from = e.getComponent();
            if (e.getKeyCode() != KeyEvent.VK_ESCAPE
                    || (from != window && SwingUtilities.getWindowAncestor(from) != window)) {
                return false;  // the song list's own Esc closes the list
            }
            if (e.getID() == KeyEvent.KEY_PRESSED && !backHeld) {
                backHeld = true;
                host.post(() -> {
                    host.note("user", "presses back (Esc)");
                    host.core().keyBack();
                });
            } else if (e.getID() == KeyEvent.KEY_RELEASED) {
                backHeld = false;
            }
            return true;
        });
        window.addWindowListener(new WindowAdapter() {
            @Override
            public void windowClosing(WindowEvent e) {
                host.post(() -> {
                    host.note("user", "closes the window");
                    host.requestStop();
                });
            }
        });
    }

    private static int fingerOf(MouseEvent e) {
        if (e.getButton() == MouseEvent.BUTTON3) return 1;
        if (e.getButton() == MouseEvent.BUTTON1) return e.isShiftDown() ? 1 : 0;
        return -1;
    }

    private void send(int finger, Phase phase, float[] at) {
        long when = System.nanoTime();
        float x = at[0];
        float y = at[1];
        host.post(() -> touch(finger, phase, x, y, when));
    }

    /** On the engine thread; a sound the touch started is timed from the mouse event. */
    private void touch(int finger, Phase phase, float x, float y, long when) {
        int strikes = answers.strikes();
        switch (phase) {
            case BEGIN:
                host.note("user", String.format(Locale.ROOT, "finger %d down at %.0f,%.0f", finger, x, y));
                host.core().touchesBegin(finger, x, y);
                break;
            case MOVE:
                host.core().touchesMove(finger, x, y);
                break;
            case END:
                host.note("user", String.format(Locale.ROOT, "finger %d up at %.0f,%.0f", finger, x, y));
                host.core().touchesEnd(finger, x, y);
                break;
        }
        if (sound != null && answers.strikes() > strikes) sound.clickSounded(when);
    }

    /** The host's song library page: a list of its songs, the choice going to the core. */
    private void chooseSong() {
        List<SongLibrary.Song> songs = host.librarySongs();
        if (songs.isEmpty()) {
            show("(the host's song library lists no songs)");
            return;
        }
        String[] names = new String[songs.size()];
        for (int i = 0; i < names.length; ++i) names[i] = songs.get(i).name;
        Object choice = JOptionPane.showInputDialog(window, "Choose a song", "曲库",
                JOptionPane.PLAIN_MESSAGE, null, names, names[0]);
        for (int i = 0; i < names.length; ++i) {
            if (names[i].equals(choice)) {
                SongLibrary.Song song = songs.get(i);
                host.post(() -> SongLibrary.choose(host, song));
                return;
            }
        }
        host.post(() -> host.note("user", "closes the song library"));
    }
}
