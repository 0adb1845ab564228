/*
 * Fills a table of libcurl function pointers at run time and starts the library once for the whole
 * process. The load either finds every function or yields a table with an error, so a caller needs
 * to check only usable() before calling through any pointer. The shared accessor builds the table
 * on its first call and hands out the same one from then on, including a failed one: loading is
 * not tried again.
 */
#include "stage/curl_library.h"

#include <utility>

#include "stage/shared_library.h"

namespace stage {

CurlLibrary CurlLibrary::load(const std::vector<std::string>& names) {
    return loadFunctionTable<CurlLibrary>(
        names, "libcurl", [](SharedLibrary& library, CurlLibrary& curl) {
            // The chain stops at the first function that is missing, and one missing name makes
            // the whole lookup false. Code that adds a pointer to the table must add its lookup
            // here too, or the pointer stays null in a table that counts as usable.
            return library.find("curl_global_init", curl.globalInit) &&
                   library.find("curl_easy_init", curl.easyInit) &&
                   library.find("curl_easy_cleanup", curl.easyCleanup) &&
                   library.find("curl_easy_setopt", curl.easySetopt) &&
                   library.find("curl_easy_getinfo", curl.easyGetinfo) &&
                   library.find("curl_easy_perform", curl.easyPerform) &&
                   library.find("curl_easy_strerror", curl.easyStrerror) &&
                   library.find("curl_easy_escape", curl.easyEscape) &&
                   library.find("curl_free", curl.free) &&
                   library.find("curl_slist_append", curl.slistAppend) &&
                   library.find("curl_slist_free_all", curl.slistFreeAll) &&
                   library.find("curl_multi_init", curl.multiInit) &&
                   library.find("curl_multi_cleanup", curl.multiCleanup) &&
                   library.find("curl_multi_add_handle", curl.multiAddHandle) &&
                   library.find("curl_multi_remove_handle", curl.multiRemoveHandle) &&
                   library.find("curl_multi_perform", curl.multiPerform) &&
                   library.find("curl_multi_poll", curl.multiPoll) &&
                   library.find("curl_multi_wakeup", curl.multiWakeup) &&
                   library.find("curl_multi_info_read", curl.multiInfoRead);
        });
}

std::vector<std::string> curlLibraryNames() {
    return {"libcurl.so.4", "libcurl.so"};
}

const CurlLibrary& curlLibrary() {
    // Never destroyed: the transfer thread and exit handlers may still use it
    // after static objects are gone.
    static const CurlLibrary& curl = *new CurlLibrary([] {
        CurlLibrary loaded = CurlLibrary::load(curlLibraryNames());
        if (loaded.usable()) {
            CURLcode code = loaded.globalInit(CURL_GLOBAL_DEFAULT);
            if (code != CURLE_OK) {
                // The message is built before the table is reset, because the reset also clears
                // the easyStrerror pointer used here.
                std::string error =
                    std::string("cannot start libcurl: ") + loaded.easyStrerror(code);
                // An empty table puts every function back to null, so a library that loaded but
                // did not start looks the same to callers as one that was never found.
                loaded = CurlLibrary();
                loaded.error = std::move(error);
            }
        }
        return loaded;
    }());
    return curl;
}

}  // namespace stage
