#include "db/savepoint.h"

namespace kemo {

Savepoint::Savepoint(CppSQLite3DB& db) : db_(db) { db_.exec_dml("savepoint kemo_store"); }

Savepoint::~Savepoint() {
    if (!open_) return;
    try {
        db_.exec_dml("rollback to kemo_store");
        db_.exec_dml("release kemo_store");
    } catch (const CppSQLite3Exception&) {
        // The engine may already have rolled back (a full disk, an interrupt); the
        // error that brought us here is the one the caller sees.
    }
}

void Savepoint::commit() {
    db_.exec_dml("release kemo_store");
    open_ = false;
}

}  // namespace kemo
