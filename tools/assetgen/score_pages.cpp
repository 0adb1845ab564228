/*
 * Turns one score file into numbered PNG pages by reading, drawing and writing in that order, and
 * stops at the first failure with one line on stderr.
 */
#include "tools/assetgen/score_pages.h"

#include <cstdio>
#include <vector>

#include "stage/log.h"
#include "stage/png_writer.h"
#include "tools/assetgen/jianpu_pages.h"
#include "tools/assetgen/jianpu_score.h"

namespace pipa::assets {

int writeScorePages(const std::string& scorePath, const std::string& outPrefix) {
    // The reader's own log lines would bury the list of pages.
    stage::setPlatformLogMuted(true);
    JianpuScore score;
    std::string problem;
    if (!readJianpuScore(scorePath, score, problem)) {
        std::fprintf(stderr, "pipa_assetgen: %s: %s\n", scorePath.c_str(), problem.c_str());
        return 1;
    }
    std::vector<PagePicture> pages = drawJianpuPages(score);
    for (size_t i = 0; i < pages.size(); ++i) {
        // The index counts from 0 and the names from 1, so prefix "out/song" gives
        // "out/song_page1.png" first.
        std::string path = outPrefix + "_page" + std::to_string(i + 1) + ".png";
        if (!stage::writePng(path, pages[i].width, pages[i].height, pages[i].rgba)) {
            std::fprintf(stderr, "pipa_assetgen: cannot write %s\n", path.c_str());
            // Pages written before this one stay on disk, with their paths already printed.
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}

}  // namespace pipa::assets
