#pragma once
// Publishers whose notices the user does not want to read (UserBlack_tbl), kept in
// memory as a map ordered by user id.
//
// The list reads the table at its first use. Every change goes to the table first and
// then to the map, so a failed statement (which throws CppSQLite3Exception) leaves
// both as they were. Like the connection it uses, a list belongs to the UI thread.
//
// Windows that show notices subscribe to learn of changes and repaint: after a change has
// reached table and map, every listener is called, on the UI thread, in the order of
// subscription. A call that changes nothing (blocking a blocked id, unblocking one that
// is not blocked, clearing an empty list) or whose statement fails calls none.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kemo {

class CppSQLite3DB;

struct BlockedUser {
    std::int32_t user_id = 0;
    std::string name;  // the publisher's RealName and Company joined by ","

    bool operator==(const BlockedUser&) const = default;
};

class BlockList {
  public:
    explicit BlockList(CppSQLite3DB& connection) : db_(connection) {}

    // The process's one list, over the shared connection. The connection passed on the
    // first call is the one it keeps; later calls return the same list.
    static BlockList& shared(CppSQLite3DB& connection);

    // Whether the user id is blocked. Never throws, since rows ask while painting: when
    // the table cannot be read the answer is false and the next call reads again.
    bool is_blocked(std::int32_t user_id) noexcept;

    // Blocks an id that is not blocked yet; a blocked id keeps its entry and name.
    void block(std::int32_t user_id, std::string_view name);
    // Unblocks a blocked id (every row of it in the table).
    void unblock(std::int32_t user_id);
    void unblock_all();
    // The entries in ascending user-id order.
    std::vector<BlockedUser> entries();

    // Reads the table unless it was read already. Throws on database errors.
    void load();
    bool loaded() const { return loaded_; }

    // Change notification. A listener may subscribe or unsubscribe listeners (itself
    // included) while it is called: one unsubscribed meanwhile is not called any more,
    // one subscribed meanwhile is called from the next change on. Listeners must not
    // throw. Tokens are never 0 and never reused; unsubscribing an unknown token does
    // nothing.
    using Token = std::uint64_t;
    Token subscribe(std::function<void()> listener);
    void unsubscribe(Token token);
    std::size_t listener_count() const { return listeners_.size(); }

  private:
    void notify();

    CppSQLite3DB& db_;
    bool loaded_ = false;
    std::map<std::int32_t, BlockedUser> entries_;
    std::map<Token, std::function<void()>> listeners_;  // ordered by subscription
    Token next_token_ = 1;
};

}  // namespace kemo
