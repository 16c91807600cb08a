/*
 * Copies the query's current row by column name, so column order does not matter; moving to the
 * next row stays with the caller.
 */
#include "db/search_values.h"

namespace kemo {

StoredSearch read_stored_search(const CppSQLite3Query& row) {
    StoredSearch s;
    s.id = row.get_int_field("id");
    s.values.type = row.get_int_field("type");
    s.values.city = row.get_string_field("city");
    s.values.key1 = row.get_string_field("key1");
    s.values.key2 = row.get_string_field("key2");
    return s;
}

}  // namespace kemo
