#include "web/curl_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <mutex>

namespace kemo {
namespace {

template <typename Function>
bool resolve(void* handle, const char* name, Function& slot, std::string& error) {
    void* address = dlsym(handle, name);
    if (address == nullptr) {
        if (error.empty()) error = std::string("no function ") + name + " in libcurl";
        return false;
    }
    slot = reinterpret_cast<Function>(address);
    return true;
}

}  // namespace

CurlLoad load_curl_library(const char* soname) {
    CurlLoad load;
    // A bare soname: the dynamic loader looks for it where it looks for every library of
    // the program, never in a folder named by settings or by an answer.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        load.error = std::string("cannot load ") + soname + ": " + (why != nullptr ? why : "?");
        return load;
    }
    auto library = std::make_unique<CurlLibrary>();
    CurlLibrary& f = *library;
    bool ok = true;
    ok &= resolve(handle, "curl_global_init", f.global_init, load.error);
    ok &= resolve(handle, "curl_free", f.free, load.error);
    ok &= resolve(handle, "curl_easy_init", f.easy_init, load.error);
    ok &= resolve(handle, "curl_easy_setopt", f.easy_setopt, load.error);
    ok &= resolve(handle, "curl_easy_getinfo", f.easy_getinfo, load.error);
    ok &= resolve(handle, "curl_easy_cleanup", f.easy_cleanup, load.error);
    ok &= resolve(handle, "curl_multi_init", f.multi_init, load.error);
    ok &= resolve(handle, "curl_multi_add_handle", f.multi_add_handle, load.error);
    ok &= resolve(handle, "curl_multi_remove_handle", f.multi_remove_handle, load.error);
    ok &= resolve(handle, "curl_multi_perform", f.multi_perform, load.error);
    ok &= resolve(handle, "curl_multi_info_read", f.multi_info_read, load.error);
    ok &= resolve(handle, "curl_multi_poll", f.multi_poll, load.error);
    ok &= resolve(handle, "curl_multi_wakeup", f.multi_wakeup, load.error);
    ok &= resolve(handle, "curl_multi_cleanup", f.multi_cleanup, load.error);
    ok &= resolve(handle, "curl_slist_append", f.slist_append, load.error);
    ok &= resolve(handle, "curl_slist_free_all", f.slist_free_all, load.error);
    ok &= resolve(handle, "curl_url", f.url, load.error);
    ok &= resolve(handle, "curl_url_set", f.url_set, load.error);
    ok &= resolve(handle, "curl_url_get", f.url_get, load.error);
    ok &= resolve(handle, "curl_url_cleanup", f.url_cleanup, load.error);
    if (!ok) {
        // Too old a libcurl: none of it is used.
        dlclose(handle);
        return load;
    }
    // Stays loaded with the program: handles made from it may live until the end.
    load.library = library.release();
    return load;
}

const CurlLoad& curl_library() {
    static CurlLoad loaded;
    static std::once_flag once;
    // curl_global_init is not safe to race with itself or with the first handles.
    std::call_once(once, [] {
        loaded = load_curl_library(kCurlSoname);
        if (loaded.library != nullptr) {
            if (const CURLcode code = loaded.library->global_init(CURL_GLOBAL_DEFAULT);
                code != CURLE_OK) {
                loaded.error = "libcurl failed to initialise (code " +
                               std::to_string(static_cast<int>(code)) + ")";
                loaded.library = nullptr;
            }
        }
        // Said once: every fetch fails the same way from now on.
        if (loaded.library == nullptr) std::fprintf(stderr, "kemo: %s\n", loaded.error.c_str());
    });
    return loaded;
}

}  // namespace kemo
