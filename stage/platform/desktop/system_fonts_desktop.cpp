/*
 * Finds font files for a family through fontconfig, whose functions are looked up at run time.
 * systemFontFiles takes the process-wide table, loaded and started on first use, and hands it to
 * findFontFiles. That makes one sorted query and returns at most two files, or none when
 * fontconfig is unusable or matches nothing.
 */
#include <cstdlib>

#include "stage/platform/desktop/fontconfig_library.h"
#include "stage/platform/system_fonts.h"
#include "stage/shared_library.h"

namespace stage::platform {

namespace {
// A font that has this one character counts as Chinese.
constexpr FcChar32 kChineseProbe = 0x4E2D;  // 中

// The index matters because a collection file holds several faces under one path.
bool sameFile(const std::vector<FontFile>& files, const FontFile& f) {
    for (const FontFile& g : files) {
        if (g.path == f.path && g.index == f.index)
            return true;
    }
    return false;
}
}  // namespace

FontconfigLibrary FontconfigLibrary::load(const std::vector<std::string>& names) {
    return loadFunctionTable<FontconfigLibrary>(
        names, "fontconfig", [](SharedLibrary& library, FontconfigLibrary& fc) {
            // Stops at the first function not found, so the result is true only when every pointer
            // is set.
            return library.find("FcInit", fc.init) && library.find("FcFini", fc.fini) &&
                   library.find("FcPatternCreate", fc.patternCreate) &&
                   library.find("FcPatternDestroy", fc.patternDestroy) &&
                   library.find("FcPatternAddString", fc.patternAddString) &&
                   library.find("FcPatternGetString", fc.patternGetString) &&
                   library.find("FcPatternGetInteger", fc.patternGetInteger) &&
                   library.find("FcPatternGetCharSet", fc.patternGetCharSet) &&
                   library.find("FcCharSetHasChar", fc.charSetHasChar) &&
                   library.find("FcConfigSubstitute", fc.configSubstitute) &&
                   library.find("FcDefaultSubstitute", fc.defaultSubstitute) &&
                   library.find("FcFontSort", fc.fontSort) &&
                   library.find("FcFontSetDestroy", fc.fontSetDestroy);
        });
}

const FontconfigLibrary& fontconfigLibrary() {
    // Never destroyed, so that the exit handler below can still reach it.
    static const FontconfigLibrary& fc = *new FontconfigLibrary([] {
        FontconfigLibrary loaded = FontconfigLibrary::load({"libfontconfig.so.1"});
        if (loaded.usable()) {
            if (!loaded.init()) {
                // A fresh table drops the function pointers, and the error text then makes
                // usable() false.
                loaded = FontconfigLibrary();
                loaded.error = "cannot start fontconfig";
            } else {
                // So that leak checkers see only this program's own memory.
                std::atexit([] { fontconfigLibrary().fini(); });
            }
        }
        return loaded;
    }());
    return fc;
}

std::vector<FontFile> findFontFiles(const FontconfigLibrary& fc, const std::string& family) {
    std::vector<FontFile> files;
    if (!fc.usable())
        return files;
    FcPattern* pattern = fc.patternCreate();
    if (pattern == nullptr)
        return files;
    if (!family.empty())
        fc.patternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    fc.patternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    // Both substitutions must come before the sort: the configuration's rules first, then defaults
    // for what is still unset.
    fc.configSubstitute(nullptr, pattern, FcMatchPattern);
    fc.defaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcTrue trims fonts that add no characters to those before them.
    FcFontSet* set = fc.fontSort(nullptr, pattern, FcTrue, nullptr, &result);
    fc.patternDestroy(pattern);
    if (set == nullptr)
        return files;
    // The best match with Chinese glyphs first, then the best match of all.
    FontFile chinese, any;
    bool haveChinese = false, haveAny = false;
    for (int i = 0; i < set->nfont && !(haveChinese && haveAny); ++i) {
        // This string and the character set below belong to the font set, so neither is freed
        // here.
        FcChar8* file = nullptr;
        if (fc.patternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch ||
            file == nullptr)
            continue;
        // Stays 0, the first face, when the pattern names no index.
        int index = 0;
        fc.patternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        FontFile f{reinterpret_cast<const char*>(file), index};
        FcCharSet* charset = nullptr;
        bool hasChinese =
            fc.patternGetCharSet(set->fonts[i], FC_CHARSET, 0, &charset) == FcResultMatch &&
            fc.charSetHasChar(charset, kChineseProbe);
        // With a Latin font A sorted before a Chinese font B, any is A and chinese is B, and the
        // list becomes B, A. If the first usable font is Chinese, it fills both and is listed
        // once.
        if (hasChinese && !haveChinese)
            chinese = f, haveChinese = true;
        if (!haveAny)
            any = f, haveAny = true;
    }
    fc.fontSetDestroy(set);
    if (haveChinese)
        files.push_back(chinese);
    if (haveAny && !sameFile(files, any))
        files.push_back(any);
    return files;
}

std::vector<FontFile> systemFontFiles(const std::string& family) {
    return findFontFiles(fontconfigLibrary(), family);
}

}  // namespace stage::platform
