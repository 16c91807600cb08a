#pragma once
// Publishers whose notices the user does not want to read (UserBlack_tbl), kept in
// memory as a map ordered by user id.
//
// The list reads the table at its first use. Every change goes to the table first and
// then to the map, so a failed statement (which throws CppSQLite3Exception) leaves
// both as they were. Like the connection it uses, a list belongs to the UI thread.

#include <cstdint>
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

  private:
    CppSQLite3DB& db_;
    bool loaded_ = false;
    std::map<std::int32_t, BlockedUser> entries_;
};

}  // namespace kemo
