/*
 * Keeps one look per skin number by deleting the old row before inserting the new one, and finds
 * it again by that number.
 */
#include "db/skin_store.h"

#include "db/savepoint.h"

namespace kemo {

void SkinStore::remember(const SkinLook& look) {
    Savepoint group(db_);
    db_.exec_dml("delete from skin_tab where skin=?", {look.skin});
    db_.exec_dml("insert into skin_tab (skin,mainfade,leftfade,rightfade,color) values (?,?,?,?,?)",
                 {look.skin, look.mainfade, look.leftfade, look.rightfade,
                  static_cast<std::int64_t>(look.color)});
    group.commit();
}

std::optional<SkinLook> SkinStore::look_of(int skin) const {
    CppSQLite3Query q =
        db_.exec_query("select * from skin_tab where skin=? order by id desc limit 1", {skin});
    if (q.eof()) return std::nullopt;
    SkinLook look;
    look.skin = q.get_int_field("skin");
    look.mainfade = q.get_int_field("mainfade");
    look.leftfade = q.get_int_field("leftfade");
    look.rightfade = q.get_int_field("rightfade");
    // Colours are stored as 64-bit integers because an opaque ARGB value such as 0xFF000000 is
    // 4278190080, too large for a signed 32-bit int; this cast restores the same 32 bits.
    look.color = static_cast<std::uint32_t>(q.get_int64_field("color"));
    return look;
}

}  // namespace kemo
