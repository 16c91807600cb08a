// libcurl loaded at run time: the system's library with every function the fetches use,
// and a clear reason when a library is missing or is not libcurl.

#include "web/curl_library.h"

#include <gtest/gtest.h>

#include <string>

namespace kemo {
namespace {

TEST(CurlLibrary, TheSystemLibraryLoadsWithEveryFunction) {
    const CurlLoad& load = curl_library();
    ASSERT_NE(load.library, nullptr) << load.error;
    EXPECT_TRUE(load.error.empty());
    EXPECT_EQ(&curl_library(), &load);  // loaded once

    const CurlLibrary& f = *load.library;
    const void* const functions[] = {
        reinterpret_cast<const void*>(f.global_init),
        reinterpret_cast<const void*>(f.free),
        reinterpret_cast<const void*>(f.easy_init),
        reinterpret_cast<const void*>(f.easy_setopt),
        reinterpret_cast<const void*>(f.easy_getinfo),
        reinterpret_cast<const void*>(f.easy_cleanup),
        reinterpret_cast<const void*>(f.multi_init),
        reinterpret_cast<const void*>(f.multi_add_handle),
        reinterpret_cast<const void*>(f.multi_remove_handle),
        reinterpret_cast<const void*>(f.multi_perform),
        reinterpret_cast<const void*>(f.multi_info_read),
        reinterpret_cast<const void*>(f.multi_poll),
        reinterpret_cast<const void*>(f.multi_wakeup),
        reinterpret_cast<const void*>(f.multi_cleanup),
        reinterpret_cast<const void*>(f.slist_append),
        reinterpret_cast<const void*>(f.slist_free_all),
        reinterpret_cast<const void*>(f.url),
        reinterpret_cast<const void*>(f.url_set),
        reinterpret_cast<const void*>(f.url_get),
        reinterpret_cast<const void*>(f.url_cleanup),
    };
    for (const void* function : functions) EXPECT_NE(function, nullptr);
}

TEST(CurlLibrary, AMissingOrForeignLibraryIsRefusedWithItsReason) {
    struct Case {
        const char* soname;
        std::string reason;  // part of the error
    } const cases[] = {
        {"libkemo-no-such-curl.so.4", "cannot load libkemo-no-such-curl.so.4"},
        // A library that loads but is not libcurl: the first missing function is named.
        {"libc.so.6", "no function curl_global_init in libcurl"},
    };
    for (const Case& c : cases) {
        const CurlLoad load = load_curl_library(c.soname);
        EXPECT_EQ(load.library, nullptr) << c.soname;
        EXPECT_NE(load.error.find(c.reason), std::string::npos) << c.soname << ": " << load.error;
    }
}

}  // namespace
}  // namespace kemo
