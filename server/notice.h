#pragma once
// One notice of the exchange as the server keeps it, and its parameters on the wire.

#include <cstdint>
#include <string>

namespace kemo {

class MessageWriter;

struct Notice {
    std::int32_t id = 0;         // "ID": the server's message id, increasing
    std::int32_t global_id = 0;  // "GlobalID"
    std::int32_t user_id = 0;    // 0: a networked notice without a publisher account
    std::int32_t type_id = 1;    // 1 cargo, 2 trucks, 5 small cargo
    std::int32_t city_id = 0;    // the city whose stream carries it (area code as a number)
    std::string from_city, to_city, message;
    std::string phone;      // shown with the notice; may be empty
    std::string contact;    // what GetInfoPhone answers (the phone when that is set)
    std::string send_time;  // "YYYY-MM-DD HH:MM:SS"
    std::string state = "正常";
    std::string ico, loc, ext;
    std::string from_code;  // area code text of the departure city, for searches
    std::int32_t views = 0;

    // Global ids are a separate number space from message ids.
    static constexpr std::int32_t kGlobalIdBase = 100000000;

    // Adds every notice field to a message, with the given line number.
    void write(MessageWriter& writer, std::int32_t line_num) const;
};

// "YYYY-MM-DD HH:MM:SS" of a time in local time.
std::string format_send_time(std::int64_t unix_seconds);

}  // namespace kemo
