/*
 * Keeps a run of consecutive notices in memory and, once open_file() has succeeded, copies
 * additions and changes to SQLite in batches. add() numbers a notice, indexes it by city, queues a
 * copy for the file and evicts the oldest when the limit is passed; select() walks the memory or
 * one city's ids backwards. A notice is found at position id minus first_id_, so the ids in
 * notices_ must stay without gaps. The queues reach the file when flush() runs, which the
 * destructor also does.
 */
#include "notice_store.h"

#include <algorithm>

#include "db/cppsqlite3_db.h"

namespace kemo {
namespace {

constexpr const char* kSchema =
    "create table if not exists notice_tbl (id integer primary key, user_id integer, "
    "type_id integer, city_id integer, from_city text, to_city text, message text, "
    "phone text, contact text, send_time text, state text, ico text, loc text, ext text, "
    "from_code text, views integer)";

}  // namespace

// A limit of 0 becomes 1, because add() returns notices_.back() after evict() and needs at least
// one notice to be left.
NoticeStore::NoticeStore(std::size_t memory_limit)
    : memory_limit_(std::max<std::size_t>(memory_limit, 1)) {}

NoticeStore::~NoticeStore() {
    try {
        flush();
    } catch (...) {
        // Shutting down: what could not be written is reported by the last flush that ran.
    }
}

void NoticeStore::open_file(const std::string& path) {
    auto db = std::make_unique<CppSQLite3DB>();
    db->open(path);
    db->exec_dml(kSchema);
    // max(id) is null on an empty table and becomes 0 here. Loading then starts at the larger of 1
    // and newest - limit + 1: with newest 250000 and a limit of 200000, that is id 50001.
    int newest = db->exec_scalar("select ifnull(max(id), 0) from notice_tbl");
    std::int64_t from =
        std::max<std::int64_t>(1, std::int64_t{newest} - std::int64_t(memory_limit_) + 1);
    CppSQLite3Query q =
        db->exec_query("select * from notice_tbl where id >= ? order by id", {SqlParam(from)});
    // Notices held before the call are dropped from memory, and numbering continues from the
    // file's ids.
    notices_.clear();
    by_city_.clear();
    first_id_ = static_cast<std::int32_t>(from);
    next_id_ = first_id_;
    for (; !q.eof(); q.next_row()) {
        Notice n;
        n.id = q.get_int_field("id");
        // Ids are contiguous in memory; a gap in the file (never written) is closed up.
        while (next_id_ < n.id) {
            Notice gap;
            gap.id = next_id_;
            gap.global_id = Notice::kGlobalIdBase + gap.id;
            gap.state = "已删除";
            notices_.push_back(std::move(gap));
            ++next_id_;
        }
        n.global_id = Notice::kGlobalIdBase + n.id;
        n.user_id = q.get_int_field("user_id");
        n.type_id = q.get_int_field("type_id");
        n.city_id = q.get_int_field("city_id");
        n.from_city = q.get_string_field("from_city");
        n.to_city = q.get_string_field("to_city");
        n.message = q.get_string_field("message");
        n.phone = q.get_string_field("phone");
        n.contact = q.get_string_field("contact");
        n.send_time = q.get_string_field("send_time");
        n.state = q.get_string_field("state");
        n.ico = q.get_string_field("ico");
        n.loc = q.get_string_field("loc");
        n.ext = q.get_string_field("ext");
        n.from_code = q.get_string_field("from_code");
        n.views = q.get_int_field("views");
        by_city_[n.city_id].push_back(n.id);
        notices_.push_back(std::move(n));
        next_id_ = notices_.back().id + 1;
    }
    // The connection is kept only once loading has succeeded; if something above throws, db_ still
    // holds what it held before.
    db_ = std::move(db);
}

const Notice& NoticeStore::add(Notice notice) {
    notice.id = next_id_++;
    notice.global_id = Notice::kGlobalIdBase + notice.id;
    if (notice.contact.empty()) notice.contact = notice.phone;
    by_city_[notice.city_id].push_back(notice.id);
    notices_.push_back(std::move(notice));
    // The queue takes its own copy because evict() may drop the notice from memory before flush()
    // runs.
    if (db_) pending_add_.push_back(notices_.back());
    evict();
    return notices_.back();
}

void NoticeStore::evict() {
    while (notices_.size() > memory_limit_) {
        const Notice& oldest = notices_.front();
        auto it = by_city_.find(oldest.city_id);
        // A placeholder made for a gap in open_file() is in no city list, so the front id is
        // compared before it is removed. City lists ascend, so the oldest notice of a city stands
        // at the front.
        if (it != by_city_.end() && !it->second.empty() && it->second.front() == oldest.id) {
            it->second.erase(it->second.begin());
            if (it->second.empty()) by_city_.erase(it);
        }
        notices_.pop_front();
        ++first_id_;
    }
}

Notice* NoticeStore::find(std::int32_t id) {
    if (id < first_id_ || id >= next_id_) return nullptr;
    return &notices_[static_cast<std::size_t>(id - first_id_)];
}

Notice* NoticeStore::find_global(std::int32_t global_id) {
    if (global_id <= Notice::kGlobalIdBase) return nullptr;
    return find(global_id - Notice::kGlobalIdBase);
}

void NoticeStore::changed(const Notice& notice) {
    // Just the id is queued. write_pending() reads the values when it writes, so several changes
    // to one notice store its latest state.
    if (db_) pending_change_.push_back(notice.id);
}

std::vector<std::int32_t> NoticeStore::select(const NoticeQuery& query) const {
    std::vector<std::int32_t> ids;
    auto take = [&](const Notice& n) {
        if (query.matches(n)) ids.push_back(n.id);
        // False ends the walk, right after the match that fills the list has been stored.
        return ids.size() < kMaxResultLines;
    };
    if (query.kind == NoticeQuery::Kind::City) {
        auto it = by_city_.find(query.city_id);
        if (it == by_city_.end()) return ids;
        for (auto id = it->second.rbegin(); id != it->second.rend(); ++id) {
            if (*id < first_id_) break;
            if (!take(notices_[static_cast<std::size_t>(*id - first_id_)])) break;
        }
        return ids;
    }
    for (auto n = notices_.rbegin(); n != notices_.rend(); ++n) {
        if (!take(*n)) break;
    }
    return ids;
}

void NoticeStore::flush() {
    if (!db_ || (pending_add_.empty() && pending_change_.empty())) return;
    write_pending();
}

void NoticeStore::write_pending() {
    db_->exec_dml("begin");
    try {
        // Inserts go before updates so that a change to a notice added since the last flush finds
        // its row. If a statement throws, the transaction is rolled back and both queues keep
        // their contents for the next flush().
        for (const Notice& n : pending_add_) {
            db_->exec_dml(
                "insert or replace into notice_tbl (id, user_id, type_id, city_id, from_city, "
                "to_city, message, phone, contact, send_time, state, ico, loc, ext, from_code, "
                "views) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                {n.id, n.user_id, n.type_id, n.city_id, n.from_city, n.to_city, n.message, n.phone,
                 n.contact, n.send_time, n.state, n.ico, n.loc, n.ext, n.from_code, n.views});
        }
        for (std::int32_t id : pending_change_) {
            const Notice* n = find(id);
            if (!n) continue;
            db_->exec_dml("update notice_tbl set state = ?, message = ?, views = ? where id = ?",
                          {n->state, n->message, n->views, n->id});
        }
        db_->exec_dml("commit");
    } catch (...) {
        db_->exec_dml("rollback");
        throw;
    }
    pending_add_.clear();
    pending_change_.clear();
}

}  // namespace kemo
