#pragma once
// The words of the exchange, shared by the client object, the windows, the command-line
// client, the frame tool and the reference server: the Sign of every message, the API
// name of every call, and the result codes that mean something to the client.
//
// A call's answer repeats the call's Sign, which is how the answer is recognised; the
// server's other messages (rows of a list, live notices, notices of the service) have
// Signs of their own.

#include <cstdint>
#include <string_view>

namespace kemo {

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

// Result codes the client gives a meaning to.
namespace result {
inline constexpr std::int32_t kOk = 0;
inline constexpr std::int32_t kServerError = -1;  // with a "Message" text, or none
// Login answers.
inline constexpr std::int32_t kAlreadyLoggedIn = 10;
inline constexpr std::int32_t kWrongPassword = 11;
inline constexpr std::int32_t kLocked = 12;
// Publishing answers.
inline constexpr std::int32_t kTestUser = 1;
inline constexpr std::int32_t kDailyLimit = 2;
inline constexpr std::int32_t kTooFrequent = 3;
// An ACTIVE answer: the server no longer knows the session.
inline constexpr std::int32_t kSessionUnknown = -103;
}  // namespace result

}  // namespace kemo
