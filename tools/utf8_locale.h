#pragma once

namespace pipa::tools {

// The Java VM takes the character set of its output, its default one and that
// of file names from the locale's character type: outside a UTF-8 locale (LANG
// unset in a fresh container, LANG=C) it writes Chinese text as '?' and cannot
// name a file in Chinese. When the environment names no installed UTF-8 locale,
// this gives the process (and the programs it starts) the C.UTF-8 locale. For
// the start of main, before any thread runs: it changes the environment.
void useUtf8Locale();

}  // namespace pipa::tools
