#pragma once
// The words of the exchange, shared by the client object, the windows, the command-line
// client, the frame tool and the reference server: the first words of a message, the
// Sign of every message, the API name of every call, the kinds of notice, and the result
// codes.
//
// A call's answer repeats the call's Sign, which is how the answer is recognised; the
// server's other messages (rows of a list, live notices, notices of the service) have
// Signs of their own.

#include <cstdint>
#include <string_view>

namespace kemo {

// The protocol and its version, on the first line of every message after the method.
inline constexpr std::string_view kSotpVersion = "SOTP/2.0";

// The application the client opens its session for (the "App" of OPEN and of a call
// without a session).
inline constexpr std::string_view kAppName = "Logistics";

// The method, the first word of a message.
namespace method {
inline constexpr std::string_view kOpen = "OPEN";      // asks for a session; its answer has the Sid
inline constexpr std::string_view kActive = "ACTIVE";  // keeps the session alive
inline constexpr std::string_view kClose = "CLOSE";    // ends the session
inline constexpr std::string_view kCall = "CALL";      // a call, its answer, or a server message
}  // namespace method

namespace sign {
inline constexpr std::int32_t kLogin = 1;               // AccRegister and its answer
inline constexpr std::int32_t kHistoryRow = 2;          // a row of the live list's history
inline constexpr std::int32_t kCityChange = 3;          // CityChange; the answer has MsgCount
inline constexpr std::int32_t kHistoryPage = 4;         // GetHistoryMsg
inline constexpr std::int32_t kSearchPage = 5;          // SearchPageMsg
inline constexpr std::int32_t kSearch = 6;              // SearchMsg; the answer has MsgCount
inline constexpr std::int32_t kPublish = 7;             // LogisticInfoSend
inline constexpr std::int32_t kRepublish = 8;           // LogisticInfoReSend
inline constexpr std::int32_t kUserInfo = 9;            // GetUserInfo
inline constexpr std::int32_t kLiveNotice = 10;         // a live notice for the live list
inline constexpr std::int32_t kSearchRow = 11;          // a row of a search result's pages
inline constexpr std::int32_t kSearchLive = 12;         // a live notice matching the search
inline constexpr std::int32_t kPhone = 13;              // GetInfoPhone
inline constexpr std::int32_t kLoggedInElsewhere = 14;  // the account logged in elsewhere
inline constexpr std::int32_t kServerLogout = 15;       // the server ends the use, with a Reason
inline constexpr std::int32_t kServiceNotice = 16;      // a notice of the service (Title, Content)
inline constexpr std::int32_t kDelete = 21;             // DeleteMyMsg
inline constexpr std::int32_t kMyMessages = 22;         // GetMyMsg; the answer has MsgCount
inline constexpr std::int32_t kSuperSearch = 23;        // SuperSearch
inline constexpr std::int32_t kExtract = 24;            // ExtractMsg
inline constexpr std::int32_t kTraded = 25;             // TradedMyMsg
}  // namespace sign

// A call of the exchange: its API name and its Sign.
struct SotpOperation {
    std::string_view api;
    std::int32_t sign;
};

namespace op {
inline constexpr SotpOperation kAccRegister{"AccRegister", sign::kLogin};
inline constexpr SotpOperation kCityChange{"CityChange", sign::kCityChange};
inline constexpr SotpOperation kGetHistoryMsg{"GetHistoryMsg", sign::kHistoryPage};
inline constexpr SotpOperation kSearchPageMsg{"SearchPageMsg", sign::kSearchPage};
inline constexpr SotpOperation kSearchMsg{"SearchMsg", sign::kSearch};
inline constexpr SotpOperation kSuperSearch{"SuperSearch", sign::kSuperSearch};
inline constexpr SotpOperation kGetMyMsg{"GetMyMsg", sign::kMyMessages};
inline constexpr SotpOperation kLogisticInfoSend{"LogisticInfoSend", sign::kPublish};
inline constexpr SotpOperation kLogisticInfoReSend{"LogisticInfoReSend", sign::kRepublish};
inline constexpr SotpOperation kDeleteMyMsg{"DeleteMyMsg", sign::kDelete};
inline constexpr SotpOperation kTradedMyMsg{"TradedMyMsg", sign::kTraded};
inline constexpr SotpOperation kGetInfoPhone{"GetInfoPhone", sign::kPhone};
inline constexpr SotpOperation kGetUserInfo{"GetUserInfo", sign::kUserInfo};
inline constexpr SotpOperation kExtractMsg{"ExtractMsg", sign::kExtract};

inline constexpr SotpOperation kAll[] = {
    kAccRegister, kCityChange,   kGetHistoryMsg,    kSearchPageMsg,      kSearchMsg,
    kSuperSearch, kGetMyMsg,     kLogisticInfoSend, kLogisticInfoReSend, kDeleteMyMsg,
    kTradedMyMsg, kGetInfoPhone, kGetUserInfo,      kExtractMsg,
};
}  // namespace op

// Result codes. 0 and -1 mean the same for every call; the others are read per call (an
// answer is recognised by its Sign first), so the same number means different things.
namespace result {
inline constexpr std::int32_t kOk = 0;
inline constexpr std::int32_t kServerError = -1;  // with a "Message" text, or none
// Login answers (AccRegister).
inline constexpr std::int32_t kAlreadyLoggedIn = 10;  // the account is in use elsewhere
inline constexpr std::int32_t kWrongPassword = 11;    // unknown account or wrong password
inline constexpr std::int32_t kLocked = 12;           // the account is locked
// Publishing answers (LogisticInfoSend, LogisticInfoReSend). The publishing windows
// report a call they could not send as kTooFrequent as well.
inline constexpr std::int32_t kTestUser = 1;     // test accounts do not publish
inline constexpr std::int32_t kDailyLimit = 2;   // the account's notices for today are used up
inline constexpr std::int32_t kTooFrequent = 3;  // sooner than the account's interval allows
// Answers to calls that name a page, a city, a notice or a user (GetHistoryMsg,
// SearchPageMsg, CityChange, GetInfoPhone, GetUserInfo, ExtractMsg, DeleteMyMsg,
// TradedMyMsg): there is none such (for DeleteMyMsg and TradedMyMsg, a deleted notice
// counts as none).
inline constexpr std::int32_t kNotFound = 1;
// DeleteMyMsg and TradedMyMsg: the notice is someone else's.
inline constexpr std::int32_t kNotOwnNotice = 2;
// An ACTIVE answer, or the answer to a call naming another session: the server no longer
// knows the session.
inline constexpr std::int32_t kSessionUnknown = -103;
}  // namespace result

// The kind of a notice: the "Type" of a published notice and of CityChange, the "MsgType"
// of a search and the "TypeID" of a notice. kAll only asks; a notice is never of it.
namespace notice_type {
inline constexpr std::int32_t kAll = 0;                // every kind
inline constexpr std::int32_t kCargo = 1;              // 货源: goods looking for a truck
inline constexpr std::int32_t kTrucks = 2;             // 车源: a truck looking for goods
inline constexpr std::int32_t kLessThanTruckload = 5;  // 零担: less-than-truckload cargo
}  // namespace notice_type

}  // namespace kemo
