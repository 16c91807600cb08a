// The side services' documents come from the network: every interpreter must take any
// bytes without fault and keep its promises.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "web/side_documents.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);

    if (const auto picture = kemo::login_picture_from(std::string(body))) {
        if (*picture != body) __builtin_trap();
    }
    if (const auto popup = kemo::parse_login_popup(body)) {
        if (popup->notices.empty() || popup->width < 0 || popup->height < 0) __builtin_trap();
        for (const auto& notice : popup->notices) {
            if (notice.title.empty() || notice.content.empty()) __builtin_trap();
        }
    }
    (void)kemo::parse_text_ads(body);
    (void)kemo::parse_app_list(body);
    return 0;
}
