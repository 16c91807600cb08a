#pragma once
// Reading the JSON documents that come from the network (side content, record extras,
// ratings, update manifests): one set of rules for all of them.

#include <json/json.h>

#include <optional>
#include <string_view>

namespace kemo {

// The value of `text`, or nothing when it is empty, not JSON, followed by anything but
// blanks, or nested deeper than the documents of this program ever are. A leading byte
// order mark is skipped and comments are allowed (the back end's documents carry them).
std::optional<Json::Value> parse_json_document(std::string_view text);

}  // namespace kemo
