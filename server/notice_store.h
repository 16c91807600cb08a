#pragma once
// The notices the server holds: the newest ones in memory (indexed by city), all of
// them in an SQLite file when a data folder is given. Owned by the event-loop thread.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "notice.h"
#include "notice_query.h"

namespace kemo {

class CppSQLite3DB;

class NoticeStore {
  public:
    // Result lists stop here: 100 pages of 30 lines.
    static constexpr std::size_t kMaxResultLines = 3000;
    // Notices kept in memory; older ones stay only in the file.
    static constexpr std::size_t kDefaultMemoryLimit = 200000;

    explicit NoticeStore(std::size_t memory_limit = kDefaultMemoryLimit);
    ~NoticeStore();
    NoticeStore(const NoticeStore&) = delete;
    NoticeStore& operator=(const NoticeStore&) = delete;

    // Opens (creating) the notice file and loads its newest notices. Throws
    // CppSQLite3Exception when the file cannot be used.
    void open_file(const std::string& path);

    // Gives the notice its ids, keeps it and returns the kept copy.
    const Notice& add(Notice notice);
    Notice* find(std::int32_t id);
    Notice* find_global(std::int32_t global_id);
    // Records a change of state or views for the file.
    void changed(const Notice& notice);

    // Ids of the notices the query matches, newest first, at most kMaxResultLines.
    std::vector<std::int32_t> select(const NoticeQuery& query) const;

    std::size_t size() const { return notices_.size(); }
    std::int32_t newest_id() const { return next_id_ - 1; }

    // Writes pending additions and changes in one transaction.
    void flush();

  private:
    void evict();
    void write_pending();

    std::size_t memory_limit_;
    std::deque<Notice> notices_;  // ascending ids, contiguous from first_id_
    std::int32_t first_id_ = 1;
    std::int32_t next_id_ = 1;
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> by_city_;  // ascending ids

    std::unique_ptr<CppSQLite3DB> db_;
    std::vector<Notice> pending_add_;
    std::vector<std::int32_t> pending_change_;
};

}  // namespace kemo
