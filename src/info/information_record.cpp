/*
 * Fills a notice record from a server response or a favourites row, and rewrites it after a trade
 * or deletion. Both fills assign every field, so a reused record keeps no old values. Marking
 * changes the record in memory only; it neither contacts the server nor updates a table.
 */
#include "info/information_record.h"

#include "clientcomm/response.h"
#include "db/cppsqlite3_query.h"

namespace kemo {

void InformationRecord::fill_from_response(const IResponse& response) {
    ID = response.get_int("ID");
    LineNum = response.get_int("LineNum");
    TypeID = response.get_int("TypeID");
    UserID = response.get_int("UserID");
    CityID = response.get_int("CityID");
    GlobalID = response.get_int("GlobalID");
    FromCity = response.get_string("FromCity");
    ToCity = response.get_string("ToCity");
    Message = response.get_string("Message");
    Phone = response.get_string("Phone");
    SendTime = response.get_string("SendTime");
    State = response.get_string("State");
    Ico = response.get_string("Ico");
    Loc = response.get_string("Loc");
    Ext = response.get_string("Ext");
}

void InformationRecord::fill_from_favourite(const CppSQLite3Query& row) {
    // This is the local id column, not msgid, so it differs in meaning from the ID that
    // fill_from_response sets for the same notice.
    ID = row.get_int_field("id", 0);
    GlobalID = row.get_int_field("globalid", 0);
    UserID = row.get_int_field("userid", 0);
    TypeID = row.get_int_field("type", 0);
    CityID = row.get_int_field("cityid", 0);
    LineNum = 0;
    FromCity = row.get_string_field("fromcity", "");
    ToCity = row.get_string_field("tocity", "");
    Message = row.get_string_field("msg", "");
    Phone = row.get_string_field("tel", "");
    SendTime = row.get_string_field("sendtime", "");
    State = std::string(kStateUnknown);
    Ico.clear();
    Loc.clear();
    Ext.clear();
}

void InformationRecord::mark_traded() {
    State = std::string(kStateTraded);
    // Meant to run once per record, since each call puts the prefix in front again.
    Message.insert(0, "[已成交]");
}

void InformationRecord::mark_deleted() {
    State = std::string(kStateDeleted);
    // The ids stay as they are, so the record can still be matched after its text is gone.
    Message = "此信息已删除";
    Phone.clear();
}

std::string appended_send_time(std::string_view send_time) {
    const std::size_t blank = send_time.find(' ');
    // "05-01 08:30" becomes "08:30", while " 08:30" and "08:30" come back unchanged.
    if (blank == std::string_view::npos || blank == 0) return std::string(send_time);
    return std::string(send_time.substr(blank + 1));
}

void keep_time_of_day(InformationRecord& record) {
    // A time already cut to "08:30" has no blank left, so applying this again does no harm.
    record.SendTime = appended_send_time(record.SendTime);
}

}  // namespace kemo
