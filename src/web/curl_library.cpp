#include "web/curl_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/library_function.h"

namespace kemo {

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
    const auto resolve = [&](const char* name, auto& slot) {
        if (resolve_function(handle, name, slot)) return true;
        if (load.error.empty()) load.error = std::string("no function ") + name + " in libcurl";
        return false;
    };
    bool ok = true;
    ok &= resolve("curl_global_init", f.global_init);
    ok &= resolve("curl_free", f.free);
    ok &= resolve("curl_easy_init", f.easy_init);
    ok &= resolve("curl_easy_setopt", f.easy_setopt);
    ok &= resolve("curl_easy_getinfo", f.easy_getinfo);
    ok &= resolve("curl_easy_cleanup", f.easy_cleanup);
    ok &= resolve("curl_multi_init", f.multi_init);
    ok &= resolve("curl_multi_add_handle", f.multi_add_handle);
    ok &= resolve("curl_multi_remove_handle", f.multi_remove_handle);
    ok &= resolve("curl_multi_perform", f.multi_perform);
    ok &= resolve("curl_multi_info_read", f.multi_info_read);
    ok &= resolve("curl_multi_poll", f.multi_poll);
    ok &= resolve("curl_multi_wakeup", f.multi_wakeup);
    ok &= resolve("curl_multi_cleanup", f.multi_cleanup);
    ok &= resolve("curl_slist_append", f.slist_append);
    ok &= resolve("curl_slist_free_all", f.slist_free_all);
    ok &= resolve("curl_url", f.url);
    ok &= resolve("curl_url_set", f.url_set);
    ok &= resolve("curl_url_get", f.url_get);
    ok &= resolve("curl_url_cleanup", f.url_cleanup);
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
