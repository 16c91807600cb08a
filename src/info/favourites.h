#pragma once
// Notices the user kept (Favorites_tbl). Favourites live only in the table; the
// favourites window reads it each time it fills its list. Database errors throw
// CppSQLite3Exception.

#include <cstdint>
#include <string_view>
#include <vector>

#include "info/information_record.h"

namespace kemo {

class CppSQLite3DB;

// Keeps `record` with the telephone text shown in the detail view, unless a favourite
// with the record's ID as msgid exists already. Returns whether a row was added.
bool add_favourite(CppSQLite3DB& db, const InformationRecord& record, std::string_view phone_text);

// Every favourite in table order (the first kept comes first), read with
// fill_from_favourite. A list that appends them one by one shows the latest on top.
std::vector<InformationRecord> load_favourites(CppSQLite3DB& db);

// Removes the favourite with local id `id` (the ID of a record from load_favourites).
void delete_favourite(CppSQLite3DB& db, std::int32_t id);

}  // namespace kemo
