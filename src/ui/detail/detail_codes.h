#pragma once
// The application events of the detail view: the answers its handler reads on the
// dispatch thread and the rating its fetch thread brings, each handed to the window.

namespace kemo::detail_code {

inline constexpr int kDeleted = 2001;   // DeleteMyMsg answered
inline constexpr int kPhone = 2002;     // GetInfoPhone answered with "Phone"
inline constexpr int kRating = 2003;    // the rating fetch finished with a rating
inline constexpr int kUserInfo = 2004;  // GetUserInfo answered while a block waits for it
inline constexpr int kTraded = 2005;    // TradedMyMsg answered

}  // namespace kemo::detail_code
