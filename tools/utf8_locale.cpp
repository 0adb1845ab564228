#include "tools/utf8_locale.h"

#include <langinfo.h>
#include <locale.h>
#include <strings.h>

#include <cstdlib>
#include <initializer_list>

namespace pipa::tools {

namespace {

// Whether the locale the environment names (as setlocale(LC_ALL, "") takes it)
// is installed and has a UTF-8 character type; the process's own locale is left alone.
bool environmentLocaleIsUtf8() {
    locale_t named = ::newlocale(LC_ALL_MASK, "", nullptr);
    if (named == nullptr)
        return false;  // one category not installed: setlocale falls back to C
    const char* codeset = ::nl_langinfo_l(CODESET, named);
    const bool utf8 = codeset != nullptr &&
                      (::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "utf8") == 0);
    ::freelocale(named);
    return utf8;
}

bool exists(const char* name) {
    locale_t probe = ::newlocale(LC_CTYPE_MASK, name, nullptr);
    if (probe == nullptr)
        return false;
    ::freelocale(probe);
    return true;
}

}  // namespace

void useUtf8Locale() {
    if (environmentLocaleIsUtf8())
        return;
    const char* name = nullptr;
    for (const char* candidate : {"C.UTF-8", "en_US.UTF-8"}) {
        if (exists(candidate)) {
            name = candidate;
            break;
        }
    }
    if (name == nullptr)
        return;
    // The whole locale, not only its character type: LC_ALL outranks the
    // categories, and one category naming a locale that is not installed makes
    // the VM's setlocale(LC_ALL, "") fail altogether.
    ::setenv("LC_ALL", name, 1);
}

}  // namespace pipa::tools
