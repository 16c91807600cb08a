/*
 * Turns a notice into named message parameters and formats local times as text.
 */
#include "notice.h"

#include <ctime>

#include "message_writer.h"

namespace kemo {

// contact, from_code and views are not written, so a notice whose number sits only in contact goes
// out with an empty Phone.
void Notice::write(MessageWriter& writer, std::int32_t line_num) const {
    writer.add("ID", id)
        .add("GlobalID", global_id)
        .add("UserID", user_id)
        .add("TypeID", type_id)
        .add("CityID", city_id)
        .add("LineNum", line_num)
        .add("FromCity", from_city)
        .add("ToCity", to_city)
        .add("Message", message)
        .add("Phone", phone)
        .add("SendTime", send_time)
        .add("State", state)
        .add("Ico", ico)
        .add("Loc", loc)
        .add("Ext", ext);
}

std::string format_send_time(std::int64_t unix_seconds) {
    std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm tm{};
    // Fills the caller's own tm, so concurrent calls share no static buffer.
    localtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &tm);
    return buffer;
}

}  // namespace kemo
