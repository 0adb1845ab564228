// Draws the app's pictures; the output is the same on every run.
//   pipa_assetgen OUTPUT_DIR
//     the placeholder pictures of picture_catalog.h, each in its search-path
//     subfolder of OUTPUT_DIR
//   pipa_assetgen --score-pages SCORE.xml OUT_PREFIX
//     the numbered-notation pages of a score (see score_pages.h)
//   pipa_assetgen --ad-banner OUT.png
//     the example content server's home ad picture
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "stage/png_writer.h"
#include "tools/assetgen/ad_banner.h"
#include "tools/assetgen/canvas.h"
#include "tools/assetgen/picture_catalog.h"
#include "tools/assetgen/pipa_art.h"
#include "tools/assetgen/score_pages.h"

namespace {

using pipa::assets::Art;
using pipa::assets::Canvas;
using pipa::assets::Picture;
using pipa::assets::Rgb;
using pipa::assets::rgb;
using pipa::assets::shade;

// Picks dark text on light colours and light text on dark ones by weighted brightness from 0 to
// 255. Pure yellow gives about 226 and gets dark text; pure green gives about 149.7, just under
// the limit, and gets light text.
Rgb textColourOn(Rgb c) {
    float luma = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    return luma > 150 ? Rgb{40, 34, 30} : Rgb{250, 246, 238};
}

// drawPipaArt gets the first try, and the shapes here are drawn only when it returns false. Sizes
// mostly follow the shorter side m, so one kind of art fits pictures of many sizes.
void drawPicture(Canvas& canvas, const Picture& p) {
    if (pipa::assets::drawPipaArt(canvas, p))
        return;
    Rgb c = rgb(p.colour);
    float w = canvas.width(), h = canvas.height();
    float m = std::min(w, h);
    switch (p.art) {
        case Art::Background:
            canvas.roundedRect(0, 0, w, h, 0, c);
            canvas.roundedRect(0, 0, w, std::max(2.0f, m * 0.02f), 0, shade(c, 0.9f));
            break;
        case Art::Panel:
            canvas.roundedRect(0, 0, w, h, m * 0.12f, shade(c, 0.75f));
            // The darker shape below stays visible as a rim 3 pixels wide. The inner radius is
            // smaller by the same 3, so the rim keeps its width around the corners: with m = 100
            // the radii are 12 and 9.
            canvas.roundedRect(3, 3, w - 3, h - 3, m * 0.12f - 3, c);
            if (!p.caption.empty())
                canvas.text(p.caption, w * 0.5f, h * 0.5f, m * 0.28f, w * 0.85f, textColourOn(c));
            break;
        case Art::Button:
            canvas.roundedRect(0, 0, w, h, m * 0.3f, shade(c, 0.7f));
            // The inset is 3 at the bottom but 2 on the other sides, which leaves a thicker dark
            // edge below the button.
            canvas.roundedRect(2, 2, w - 2, h - 3, m * 0.3f - 2, c);
            if (!p.caption.empty())
                canvas.text(p.caption, w * 0.5f, h * 0.5f, m * 0.42f, w * 0.82f, textColourOn(c));
            break;
        case Art::LowButton: {
            // Only the part above the screen's bottom edge shows.
            const float shown = h - 60;
            canvas.roundedRect(0, 0, w, h, m * 0.3f, shade(c, 0.7f));
            canvas.roundedRect(2, 2, w - 2, h - 3, m * 0.3f - 2, c);
            // Caption position and size come from the visible height: with h = 160, `shown` is
            // 100, so the text is centred at y = 50 with size 42. The height has to be above 60
            // for this to work.
            canvas.text(p.caption, w * 0.5f, shown * 0.5f, shown * 0.42f, w * 0.82f,
                        textColourOn(c));
            break;
        }
        case Art::Icon:
            canvas.disc(w * 0.5f, h * 0.5f, m * 0.5f, shade(c, 0.7f));
            canvas.disc(w * 0.5f, h * 0.5f, m * 0.5f - 2, c);
            canvas.text(p.caption, w * 0.5f, h * 0.5f, m * 0.5f, m * 0.8f, textColourOn(c));
            break;
        case Art::String:
            canvas.roundedRect(w * 0.5f - 4, 0, w * 0.5f + 4, h, 0, shade(c, 0.6f));
            canvas.roundedRect(w * 0.5f - 2.5f, 0, w * 0.5f + 2.5f, h, 0, c);
            break;
        case Art::Frame:
            // The middle is cleared afterwards: a frame shows only its border.
            canvas.roundedRect(0, 0, w, h, std::max(6.0f, m * 0.2f), c);
            break;
        default:
            break;
    }
}

// Zeroes only the alpha byte, the fourth of each pixel, and leaves the colour bytes alone. A 100 x
// 60 frame with t = 12 is cleared for x from 12 to 87 and y from 12 to 47. When the border takes
// up the whole width or height, nothing is cleared.
void clearMiddle(Canvas& canvas, std::vector<uint8_t>& pixels, float t) {
    int w = canvas.width(), h = canvas.height();
    int inset = static_cast<int>(t);
    for (int y = inset; y < h - inset; ++y) {
        for (int x = inset; x < w - inset; ++x)
            pixels[(static_cast<size_t>(y) * w + x) * 4 + 3] = 0;
    }
}

// Makes a folder together with its missing parents: "out/a/b" makes "out", then "out/a", then
// "out/a/b". The scan starts at 1, so the slash of an absolute path does not give an empty first
// part.
bool makeDir(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            // mkdir also fails when the folder is already there, which is fine on a second run;
            // only a path that is missing or not a folder counts as a failure.
            if (::mkdir(part.c_str(), 0755) != 0) {
                struct stat st;
                if (::stat(part.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                    return false;
            }
        }
    }
    return true;
}

int writePlaceholders(std::string root) {
    if (root.empty() || root.back() != '/')
        root += '/';
    // All folders are made before the first picture is written. A failure here or below stops the
    // run at once, and pictures already written stay on disk.
    for (const std::string& folder : pipa::assets::searchPathFolders()) {
        if (!makeDir(root + folder)) {
            std::fprintf(stderr, "pipa_assetgen: cannot make %s%s\n", root.c_str(), folder.c_str());
            return 1;
        }
    }
    int written = 0;
    for (const Picture& p : pipa::assets::pictureCatalog()) {
        Canvas canvas(p.width, p.height);
        drawPicture(canvas, p);
        // This is a copy, so clearMiddle can change it while the canvas keeps its own pixels.
        std::vector<uint8_t> pixels = canvas.pixels();
        // The border width repeats the formula for the frame's corner radius in drawPicture; the
        // two have to change together.
        if (p.art == Art::Frame)
            clearMiddle(canvas, pixels, std::max(6.0f, std::min(p.width, p.height) * 0.2f));
        std::string path = root + p.folder + "/" + p.name;
        if (!stage::writePng(path, p.width, p.height, pixels)) {
            std::fprintf(stderr, "pipa_assetgen: cannot write %s\n", path.c_str());
            return 1;
        }
        ++written;
    }
    std::printf("pipa_assetgen: %d pictures in %s\n", written, root.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--score-pages")
        return pipa::assets::writeScorePages(argv[2], argv[3]);
    if (argc == 3 && std::string(argv[1]) == "--ad-banner")
        return pipa::assets::writeAdBanner(argv[2]);
    // A lone argument that starts with a dash is refused, so a mistyped option shows the usage
    // text and does not become a folder name.
    if (argc == 2 && argv[1][0] != '-')
        return writePlaceholders(argv[1]);
    std::fprintf(stderr,
                 "usage: pipa_assetgen OUTPUT_DIR\n"
                 "       pipa_assetgen --score-pages SCORE.xml OUT_PREFIX\n"
                 "       pipa_assetgen --ad-banner OUT.png\n");
    return 2;
}
