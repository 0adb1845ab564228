/*
 * Paints a fixed banner from back to front on one canvas, then writes it as a PNG and reports the
 * path or the failure.
 */
#include "tools/assetgen/ad_banner.h"

#include <cstdio>

#include "stage/png_writer.h"
#include "tools/assetgen/canvas.h"

namespace pipa::assets {

int writeAdBanner(const std::string& outPath) {
    constexpr int kWidth = 480, kHeight = 240;
    Canvas canvas(kWidth, kHeight);
    const Rgb paper = rgb(0xF6E7C8), red = rgb(0xB23A2E), ink = rgb(0x3A2A20);
    canvas.clear(paper);
    canvas.roundedRect(0, 0, kWidth, 56, 0, red);
    canvas.text("新曲上线", kWidth * 0.5f, 28, 34, kWidth - 40, paper);
    // A few plum blossoms in the corner: the banner is about folk tunes.
    for (const Point& p : {Point{400, 150}, Point{440, 185}, Point{372, 196}}) {
        canvas.disc(p.x, p.y, 20, shade(red, 1.25f), 0.85f);
        canvas.disc(p.x, p.y, 6, rgb(0xF2C14E));
    }
    // Anchor 0 makes x the left edge. The text ends by 24 + 320 = 344, clear of the blossoms,
    // which begin at 372 - 20 = 352.
    canvas.text("茉莉花  小白菜  紫竹调", 24, 110, 30, 320, ink, 0.0f);
    canvas.text("民歌三首 · 琵琶简谱 · 示范与练习", 24, 160, 20, 320, shade(ink, 1.6f), 0.0f);
    // Radius 17 is half the height of 34, which gives round ends; the caption's centre (96, 207)
    // is the button's.
    canvas.roundedRect(24, 190, 168, 224, 17, red);
    canvas.text("去练习", 96, 207, 20, 130, paper);
    if (!stage::writePng(outPath, kWidth, kHeight, canvas.pixels())) {
        std::fprintf(stderr, "pipa_assetgen: cannot write %s\n", outPath.c_str());
        return 1;
    }
    std::printf("%s\n", outPath.c_str());
    return 0;
}

}  // namespace pipa::assets
