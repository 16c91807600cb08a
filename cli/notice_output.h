#pragma once
// How kemo-cli prints what the server sends: a readable line per notice, or one JSON
// object per line for scripts.

#include <json/value.h>

#include <string>

namespace kemo {
class IResponse;
class CPPSotp2;
}  // namespace kemo

namespace kemo::cli {

// "[SendTime] FromCity -> ToCity | Message | Tel: Phone\n", the notice read as the
// lists read it (a live notice keeps only the time of day).
std::string notice_text_line(const IResponse& message);
// Every field of the record, keyed by parameter name, plus "sign"; one line.
std::string notice_json_line(const IResponse& message);

// A notice of the service (Sign 16): "[通知] Title | Content\n".
std::string service_notice_text_line(const IResponse& message);
// {"sign":16,"Title":...,"Content":...} on one line.
std::string service_notice_json_line(const IResponse& message);

// An answer that is not a notice: "result R" and one "Name: value" line per parameter.
std::string answer_text(const CPPSotp2& message);
// The same as one JSON object: "sign", "result" and every parameter by name.
std::string answer_json_line(const CPPSotp2& message);

// Any value as one line of compact JSON (UTF-8 kept), ending with a newline.
std::string json_line(const Json::Value& value);

}  // namespace kemo::cli
