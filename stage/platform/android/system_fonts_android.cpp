#include <unistd.h>

#include "stage/platform/system_fonts.h"

namespace stage::platform {

// Android has no font query for native code; its font files sit in one folder
// under names that have been stable across releases. Chinese ones first.
std::vector<FontFile> systemFontFiles(const std::string& family) {
    (void)family;  // every family maps to the system's own faces
    static const char* const kCandidates[] = {
        "/system/fonts/NotoSansCJK-Regular.ttc", "/system/fonts/NotoSansSC-Regular.otf",
        "/system/fonts/DroidSansFallback.ttf",   "/system/fonts/DroidSansFallbackFull.ttf",
        "/system/fonts/Roboto-Regular.ttf",      "/system/fonts/DroidSans.ttf",
    };
    std::vector<FontFile> files;
    for (const char* path : kCandidates) {
        if (::access(path, R_OK) == 0)
            files.push_back(FontFile{path, 0});
    }
    return files;
}

}  // namespace stage::platform
