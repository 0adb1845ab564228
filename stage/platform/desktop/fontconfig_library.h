#pragma once

// For fontconfig's types and constants only: its functions are reached
// through the table below, and nothing links the library itself.
#include <fontconfig/fontconfig.h>

#include <string>
#include <vector>

#include "stage/platform/system_fonts.h"

namespace stage::platform {

// The fontconfig functions the font lookup calls, found at run time: only a
// label needs them, and fontconfig brings freetype, png and expat with it.
struct FontconfigLibrary {
    // Why fontconfig cannot be used; empty when every function below is set.
    std::string error;

    decltype(&::FcInit) init = nullptr;
    decltype(&::FcFini) fini = nullptr;
    decltype(&::FcPatternCreate) patternCreate = nullptr;
    decltype(&::FcPatternDestroy) patternDestroy = nullptr;
    decltype(&::FcPatternAddString) patternAddString = nullptr;
    decltype(&::FcPatternGetString) patternGetString = nullptr;
    decltype(&::FcPatternGetInteger) patternGetInteger = nullptr;
    decltype(&::FcPatternGetCharSet) patternGetCharSet = nullptr;
    decltype(&::FcCharSetHasChar) charSetHasChar = nullptr;
    decltype(&::FcConfigSubstitute) configSubstitute = nullptr;
    decltype(&::FcDefaultSubstitute) defaultSubstitute = nullptr;
    decltype(&::FcFontSort) fontSort = nullptr;
    decltype(&::FcFontSetDestroy) fontSetDestroy = nullptr;

    bool usable() const { return error.empty(); }

    // The first of `names` that loads, with every function found; otherwise
    // a table whose error says why. Starts nothing: fontconfigLibrary() alone
    // calls init.
    static FontconfigLibrary load(const std::vector<std::string>& names);
};

// The process's fontconfig, loaded and started (FcInit) by the first call from
// any thread; its caches are handed back at exit. Unusable when it cannot be
// had, and then no system font is found.
const FontconfigLibrary& fontconfigLibrary();

// systemFontFiles() through `fontconfig`: nothing when it is unusable.
std::vector<FontFile> findFontFiles(const FontconfigLibrary& fontconfig, const std::string& family);

}  // namespace stage::platform
