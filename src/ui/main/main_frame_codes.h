#pragma once
// The codes of the main window's application events (the private window message 2024):
// what the server, the side services and the other windows ask of the main window.

namespace kemo::main_code {

inline constexpr int kSearchHeader = 100;          // search windows: refresh the search header
inline constexpr int kTextAds = 101;               // text advertisements fetched
inline constexpr int kApplications = 102;          // application list fetched
inline constexpr int kApplyDisplaySettings = 103;  // initialisation, the settings window
inline constexpr int kUpdateReady = 104;           // update thread: a new version
inline constexpr int kLoginPicture = 105;          // login picture fetched
inline constexpr int kPlaceLive = 1000;            // a row of the live list's history
inline constexpr int kAppendLive = 1001;           // a live notice
inline constexpr int kPlaceSearch = 1002;          // a row of a search result
inline constexpr int kAppendSearch = 1003;         // a live notice matching the search
inline constexpr int kLiveCount = 1004;            // the city's line count
inline constexpr int kSearchCount = 1005;          // the search's line count
inline constexpr int kLoggedInElsewhere = 1006;    // forced offline by another login
inline constexpr int kServerLogout = 1007;         // forced offline with the server's reason
inline constexpr int kServiceNotice = 1008;        // a notice of the service
inline constexpr int kHighlightKeywords = 1009;    // the highlight keywords were edited
inline constexpr int kReloginWindow = 1010;        // show the re-login window
inline constexpr int kReloginResult = 1012;        // the answer to an automatic re-login
inline constexpr int kLoginPopup = 1013;           // the login popup was fetched
inline constexpr int kPublishResult = 1014;        // the answer to a publication
inline constexpr int kPublishWindow = 1015;        // open the publishing window
inline constexpr int kPublishWindowBox1 = 1016;    // the same, on its compose box 1
inline constexpr int kHistoryManager = 1017;       // open the search-history manager
inline constexpr int kDownloadProgress = 1018;     // web-engine download progress
inline constexpr int kMailbox = 1019;              // the server's messages wait in the mailbox

}  // namespace kemo::main_code
