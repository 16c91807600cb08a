#pragma once

#include <string_view>

#include "db/cppsqlite3_db.h"

namespace kemo {

// Makes a group of statements on one connection take effect together: the group is
// kept by commit(), and undone when the guard goes away without it (an exception from
// one of the statements). Savepoints nest, so a store method may run inside a caller's
// transaction.
class Savepoint {
  public:
    // Opens the savepoint; throws CppSQLite3Exception like any statement.
    explicit Savepoint(CppSQLite3DB& db);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    // Keeps the statements run since the savepoint was opened.
    void commit();

  private:
    CppSQLite3DB& db_;
    bool open_ = true;
};

}  // namespace kemo
