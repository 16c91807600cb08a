#pragma once
// One notice of the exchange as the lists, the detail view and the favourites keep it.
// Texts are UTF-8; the wire and the database layers convert at their edges.

#include <cstdint>
#include <string>
#include <string_view>

namespace kemo {

class IResponse;
class CppSQLite3Query;

// States a record can be in ("State").
inline constexpr std::string_view kStateNormal = "正常";
inline constexpr std::string_view kStateTraded = "已成交";
inline constexpr std::string_view kStateDeleted = "已删除";
inline constexpr std::string_view kStateUnknown = "未知";

struct InformationRecord {
    std::int32_t ID = 0;        // message id on the server; the local row id for favourites
    std::int32_t LineNum = 0;   // line in the server's result list, 0 the newest
    std::int32_t TypeID = 0;    // kind of notice
    std::int32_t UserID = 0;    // publisher; 0 without an account; key of the block list
    std::int32_t CityID = 0;    // city of the notice
    std::int32_t GlobalID = 0;  // key of DeleteMyMsg, TradedMyMsg and ExtractMsg
    std::string FromCity;       // departure city, the row's front part
    std::string ToCity;
    std::string Message;  // the notice text
    std::string Phone;    // may be empty; the detail view then fetches it
    std::string State;
    std::string SendTime;  // the row's tail part
    std::string Ico;       // JSON array of service icons
    std::string Loc;       // kept, not shown
    std::string Ext;       // JSON object: "CreateCity", "Mid"

    bool operator==(const InformationRecord&) const = default;

    // Reads every field from a notice-bearing response; a missing parameter leaves 0 or
    // the empty text.
    void fill_from_response(const IResponse& response);

    // Reads the current row of a "select * from Favorites_tbl" query: ID is the row's
    // local id, LineNum 0, State "未知"; Ico, Loc and Ext stay empty. NULL reads as 0 or
    // the empty text.
    void fill_from_favourite(const CppSQLite3Query& row);

    // After the publisher marked the notice traded: State "已成交", Message prefixed
    // with "[已成交]".
    void mark_traded();
    // After the publisher deleted the notice: State "已删除", Message "此信息已删除",
    // Phone empty.
    void mark_deleted();
};

// SendTime of a record that is appended to a list rather than placed by line number:
// the text after the first blank (the date goes, the time of day stays) when that blank
// is not the first character; otherwise the text unchanged.
std::string appended_send_time(std::string_view send_time);

// Applies appended_send_time to the record's SendTime.
void keep_time_of_day(InformationRecord& record);

}  // namespace kemo
