#pragma once

// For libcurl's types and constants only: its functions are reached through
// the table below, and nothing links the library itself.
#include <curl/curl.h>

#include <string>
#include <vector>

namespace stage {

// The libcurl functions the engine calls, found in the library at run time.
// libcurl brings some thirty libraries of its own (TLS, Kerberos, LDAP, SSH),
// which a program that makes no request should not have to load at start.
struct CurlLibrary {
    // Why libcurl cannot be used; empty when every function below is set.
    std::string error;

    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    // Variadic, called through the pointer like the function itself.
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_perform) easyPerform = nullptr;
    decltype(&::curl_easy_strerror) easyStrerror = nullptr;
    decltype(&::curl_easy_escape) easyEscape = nullptr;
    decltype(&::curl_free) free = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
    decltype(&::curl_multi_init) multiInit = nullptr;
    decltype(&::curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&::curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&::curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&::curl_multi_perform) multiPerform = nullptr;
    decltype(&::curl_multi_poll) multiPoll = nullptr;
    decltype(&::curl_multi_wakeup) multiWakeup = nullptr;
    decltype(&::curl_multi_info_read) multiInfoRead = nullptr;

    bool usable() const { return error.empty(); }

    // The first of `names` that loads, with every function found; otherwise
    // a table whose error says why (and whose functions are all null). Starts
    // nothing: curlLibrary() alone calls globalInit.
    static CurlLibrary load(const std::vector<std::string>& names);
};

// The names libcurl goes by: Debian's, then the one an Android app ships.
std::vector<std::string> curlLibraryNames();

// The process's libcurl, loaded and started (curl_global_init) by the first
// call, which must come before any other thread uses it. Never fails outright:
// when libcurl cannot be had, usable() is false and error says why.
const CurlLibrary& curlLibrary();

}  // namespace stage
