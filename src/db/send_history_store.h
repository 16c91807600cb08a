#pragma once
// The publish history (SendHistory_tbl): one row per distinct message text that a
// publishing window sent, the newest with the highest id. The publish history window
// lists it newest first, deletes rows and clears it.
//
// Errors are CppSQLite3Exception. The publishing windows ignore them when they record a
// publish (the notice has been sent by then); the history window lets them through.

#include <string>
#include <vector>

#include "db/cppsqlite3_db.h"

namespace kemo {

// The local time of a publish as the tm column packs it: month * 2^24 + day * 2^16 +
// hour * 2^8 + minute. The year and seconds are not kept.
struct PublishTime {
    int month = 0;   // 1-12
    int day = 0;     // 1-31
    int hour = 0;    // 0-23
    int minute = 0;  // 0-59

    bool operator==(const PublishTime&) const = default;
    int pack() const;
    static PublishTime unpack(int tm);
};

struct SentNotice {
    int id = 0;    // row id; ignored by record()
    int type = 0;  // 1 cargo, 2 trucks
    int tm = 0;    // PublishTime::pack(); 0 in rows that carry no time
    std::string sendto;
    std::string fromcity;  // with the town suffix a publish may add
    std::string msg;       // blanks and line breaks already removed
    std::string tel;

    bool operator==(const SentNotice&) const = default;
};

class SendHistoryStore {
  public:
    explicit SendHistoryStore(CppSQLite3DB& db) : db_(db) {}

    // Records a sent notice as the newest row; an earlier row with the same message is
    // replaced. The interval column is always 0: re-publishing is not recorded here.
    void record(const SentNotice& notice);
    // Every row, newest first.
    std::vector<SentNotice> newest_first() const;
    void remove(int id);
    void clear();

  private:
    CppSQLite3DB& db_;
};

}  // namespace kemo
