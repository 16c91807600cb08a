#include "text/json_document.h"

#include <exception>
#include <memory>

namespace kemo {
namespace {

// Every document we read is flat or nearly so; a deeper one is hostile.
constexpr int kJsonDepthLimit = 32;

}  // namespace

std::optional<Json::Value> parse_json_document(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (text.empty()) return std::nullopt;
    // Building a reader is costly; each thread keeps one.
    thread_local const std::unique_ptr<Json::CharReader> reader = [] {
        Json::CharReaderBuilder builder;
        builder["allowComments"] = true;
        builder["collectComments"] = false;
        builder["failIfExtra"] = true;
        builder["stackLimit"] = kJsonDepthLimit;
        return std::unique_ptr<Json::CharReader>(builder.newCharReader());
    }();
    Json::Value value;
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &value, nullptr)) {
            return std::nullopt;
        }
    } catch (const std::exception&) {  // the depth limit throws
        return std::nullopt;
    }
    return value;
}

}  // namespace kemo
