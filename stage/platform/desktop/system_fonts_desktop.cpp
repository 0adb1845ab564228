#include <fontconfig/fontconfig.h>

#include <cstdlib>

#include "stage/platform/system_fonts.h"

namespace stage::platform {

namespace {
constexpr FcChar32 kChineseProbe = 0x4E2D;  // 中

bool sameFile(const std::vector<FontFile>& files, const FontFile& f) {
    for (const FontFile& g : files) {
        if (g.path == f.path && g.index == f.index)
            return true;
    }
    return false;
}
// Started once; its caches are handed back at exit so that leak checkers see
// only this program's own memory.
bool fontconfigReady() {
    static const bool ready = [] {
        if (!FcInit())
            return false;
        std::atexit([] { FcFini(); });
        return true;
    }();
    return ready;
}
}  // namespace

std::vector<FontFile> systemFontFiles(const std::string& family) {
    std::vector<FontFile> files;
    if (!fontconfigReady())
        return files;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr)
        return files;
    if (!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* set = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    if (set == nullptr)
        return files;
    // The best match with Chinese glyphs first, then the best match of all.
    FontFile chinese, any;
    bool haveChinese = false, haveAny = false;
    for (int i = 0; i < set->nfont && !(haveChinese && haveAny); ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch ||
            file == nullptr)
            continue;
        int index = 0;
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        FontFile f{reinterpret_cast<const char*>(file), index};
        FcCharSet* charset = nullptr;
        bool hasChinese =
            FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &charset) == FcResultMatch &&
            FcCharSetHasChar(charset, kChineseProbe);
        if (hasChinese && !haveChinese)
            chinese = f, haveChinese = true;
        if (!haveAny)
            any = f, haveAny = true;
    }
    FcFontSetDestroy(set);
    if (haveChinese)
        files.push_back(chinese);
    if (haveAny && !sameFile(files, any))
        files.push_back(any);
    return files;
}

}  // namespace stage::platform
