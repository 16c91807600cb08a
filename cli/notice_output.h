#pragma once
// How kemo-cli prints what the server sends: a readable line per notice, or one JSON
// object per line for scripts.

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

// An answer that is not a notice: "result R" and one "Name: value" line per parameter.
std::string answer_text(const CPPSotp2& message);
// The same as one JSON object: "sign", "result" and every parameter by name.
std::string answer_json_line(const CPPSotp2& message);

}  // namespace kemo::cli
