#pragma once
// The tables of the market file (KemoMarket.db), which lives beside the main database
// file and is encrypted with the same passphrase. The main file's schema knows nothing
// of it.
//
//   MarketMeta_tbl   name/value rows: "version" (1) and "floor" (the oldest hour still
//                    accepted after the size bound removed older ones)
//   CityCount_tbl    notices per departure city, hour, TypeID and origin (0 live,
//                    1 history)
//   LaneCount_tbl    notices per lane (departure city, destination), hour and TypeID
//   SeenNotice_tbl   GlobalIDs already counted, with their hour (for pruning)
//   SeenText_tbl     (hour, UserID, digest) of texts already counted: re-publications
//
// Hours are MarketHour numbers. The file uses incremental auto-vacuum, so pruning gives
// the space back to the file system.

#include "db/cppsqlite3_db.h"

namespace kemo {

inline constexpr int kMarketSchemaVersion = 1;

// Makes an empty file a market file, or checks that a file is one. Throws
// CppSQLite3Exception for a file that holds anything else or another version, so the
// caller moves it aside.
void prepare_market_schema(CppSQLite3DB& db);

}  // namespace kemo
