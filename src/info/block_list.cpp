/*
 * Answers whether a publisher is blocked from a map that is filled from the table at first use.
 * Methods that read or change entries call load() first, which returns at once after an earlier
 * success. Changes run their SQL statement, then alter the map, then call notify(), so listeners
 * see the finished state.
 */
#include "info/block_list.h"

#include "db/cppsqlite3_db.h"

namespace kemo {

BlockList& BlockList::shared(CppSQLite3DB& connection) {
    // The list holds a reference to the first call's connection, which must stay alive as long as
    // the list is used.
    static BlockList list(connection);
    return list;
}

void BlockList::load() {
    if (loaded_) return;
    // Filled aside and moved in at the end: a read that throws halfway leaves entries_ untouched
    // and loaded_ false, so the next call starts over.
    std::map<std::int32_t, BlockedUser> entries;
    CppSQLite3Query query = db_.exec_query("select * from UserBlack_tbl");
    for (; !query.eof(); query.next_row()) {
        const std::int32_t user_id = query.get_int_field("userid", 0);
        // An id stored twice keeps the name of its first row.
        entries.emplace(user_id, BlockedUser{user_id, query.get_string_field("username", "")});
    }
    entries_ = std::move(entries);
    loaded_ = true;
}

bool BlockList::is_blocked(std::int32_t user_id) noexcept {
    try {
        load();
        return entries_.contains(user_id);
    } catch (...) {
        return false;
    }
}

void BlockList::block(std::int32_t user_id, std::string_view name) {
    load();
    if (entries_.contains(user_id)) return;
    db_.exec_dml("insert into UserBlack_tbl (userid,username) values (?,?)", {user_id, name});
    entries_.emplace(user_id, BlockedUser{user_id, std::string(name)});
    notify();
}

void BlockList::unblock(std::int32_t user_id) {
    load();
    if (!entries_.contains(user_id)) return;
    db_.exec_dml("delete from UserBlack_tbl where userid=?", {user_id});
    entries_.erase(user_id);
    notify();
}

void BlockList::unblock_all() {
    load();
    // Runs even when the map is empty; only the notification depends on there having been entries.
    db_.exec_dml("delete from UserBlack_tbl");
    if (entries_.empty()) return;
    entries_.clear();
    notify();
}

BlockList::Token BlockList::subscribe(std::function<void()> listener) {
    const Token token = next_token_++;
    listeners_.emplace(token, std::move(listener));
    return token;
}

void BlockList::unsubscribe(Token token) { listeners_.erase(token); }

void BlockList::notify() {
    // Listeners may change the set while they run: walk by token, calling a copy, so a
    // listener that unsubscribes itself is not destroyed while it runs.
    const Token last = next_token_ - 1;
    // With tokens 1 to 3, last is 3; a listener subscribed during the walk gets 4 and is passed
    // over this round.
    for (auto it = listeners_.begin(); it != listeners_.end() && it->first <= last;) {
        const Token token = it->first;
        const std::function<void()> listener = it->second;
        listener();
        // The listener may have erased the entry the iterator points to, so the next one is looked
        // up by token.
        it = listeners_.upper_bound(token);
    }
}

std::vector<BlockedUser> BlockList::entries() {
    load();
    std::vector<BlockedUser> out;
    out.reserve(entries_.size());
    for (const auto& [id, entry] : entries_) out.push_back(entry);
    return out;
}

}  // namespace kemo
