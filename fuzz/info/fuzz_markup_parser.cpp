// Any bytes handed to the mark-up parser: it must not crash or read outside them, every
// item must point at a link that exists and a picture part that exists, and text made
// literal must come back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "info/markup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const kemo::MarkupDocument doc = kemo::parse_markup(input);
    for (const kemo::MarkupItem& item : doc.items) {
        if (item.style.link >= static_cast<int>(doc.links.size())) __builtin_trap();
        if (item.kind == kemo::MarkupItemKind::Picture &&
            (item.parts < 1 || item.part < 0 || item.part >= item.parts)) {
            __builtin_trap();
        }
        if (item.kind == kemo::MarkupItemKind::Text && item.text.empty()) __builtin_trap();
    }
    std::string literal;
    kemo::append_markup_literal(literal, input);
    const kemo::MarkupDocument shown = kemo::parse_markup(literal);
    if (shown.plain_text() != input || !shown.links.empty()) __builtin_trap();
    return 0;
}
