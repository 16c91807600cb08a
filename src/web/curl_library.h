#pragma once
// libcurl, loaded at the first fetch rather than with the program: with its own
// dependencies it is a third of the libraries the program would otherwise map before its
// login window. The library is the system's, found by its soname on the system's library
// paths; it is loaded and initialised once, from whichever thread asks first, and stays
// loaded.

#include <curl/curl.h>

#include <string>

namespace kemo {

// The functions of libcurl the fetches use, each with the type of its declaration.
struct CurlLibrary {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_free) free = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_set) url_set = nullptr;
    decltype(&::curl_url_get) url_get = nullptr;
    decltype(&::curl_url_cleanup) url_cleanup = nullptr;
};

struct CurlLoad {
    const CurlLibrary* library = nullptr;  // null when it could not be loaded
    std::string error;                     // why not, when it could not
};

inline constexpr const char* kCurlSoname = "libcurl.so.4";

// The system's libcurl, loaded and initialised (curl_global_init) at the first call; every
// later call, from any thread, gets the same answer.
const CurlLoad& curl_library();

// Loads the library named `soname` and resolves every function of CurlLibrary; does not
// initialise it. Each successful call loads it anew (the loader counts references).
CurlLoad load_curl_library(const char* soname);

}  // namespace kemo
