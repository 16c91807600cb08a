/*
 * Packs publish times into one integer and keeps sent notices in a table. Recording deletes an
 * earlier row with the same text before inserting, and reading back sorts by id. A message sent
 * again therefore moves to the front instead of appearing twice.
 */
#include "db/send_history_store.h"

#include "db/savepoint.h"

namespace kemo {

int PublishTime::pack() const {
    // Masking each part to a byte keeps an out-of-range value from spilling into its neighbours.
    // Month 3, day 5, 14:30 packs to 50331648 + 327680 + 3584 + 30 = 50662942.
    const auto byte = [](int v) { return static_cast<unsigned>(v) & 0xFFu; };
    return static_cast<int>((byte(month) << 24) | (byte(day) << 16) | (byte(hour) << 8) |
                            byte(minute));
}

PublishTime PublishTime::unpack(int tm) {
    // A tm of 0, as in rows without a time, unpacks to month 0 and day 0, which no real date has.
    const auto bits = static_cast<unsigned>(tm);
    return {static_cast<int>((bits >> 24) & 0xFF), static_cast<int>((bits >> 16) & 0xFF),
            static_cast<int>((bits >> 8) & 0xFF), static_cast<int>(bits & 0xFF)};
}

void SendHistoryStore::record(const SentNotice& n) {
    Savepoint group(db_);
    db_.exec_dml("delete from SendHistory_tbl where msg =?", {n.msg});
    db_.exec_dml(
        "insert into SendHistory_tbl (type,interval,tm,sendto,fromcity,msg,tel) "
        "values (?,0,?,?,?,?,?)",
        {n.type, n.tm, n.sendto, n.fromcity, n.msg, n.tel});
    // Reached only when both statements succeeded; an exception from either skips the commit.
    group.commit();
}

std::vector<SentNotice> SendHistoryStore::newest_first() const {
    std::vector<SentNotice> rows;
    for (CppSQLite3Query q = db_.exec_query("select * from SendHistory_tbl order by id desc");
         !q.eof(); q.next_row()) {
        SentNotice n;
        n.id = q.get_int_field("id");
        n.type = q.get_int_field("type");
        n.tm = q.get_int_field("tm");
        n.sendto = q.get_string_field("sendto");
        n.fromcity = q.get_string_field("fromcity");
        n.msg = q.get_string_field("msg");
        n.tel = q.get_string_field("tel");
        rows.push_back(std::move(n));
    }
    return rows;
}

void SendHistoryStore::remove(int id) {
    db_.exec_dml("delete from SendHistory_tbl where id=?", {id});
}

void SendHistoryStore::clear() { db_.exec_dml("delete from SendHistory_tbl"); }

}  // namespace kemo
