/*
 * Adds, lists and deletes favourites directly in the table, with no copy in memory. The server's
 * message id is stored as msgid, while loaded records carry the local row id, which is the one
 * deletion expects.
 */
#include "info/favourites.h"

#include "db/cppsqlite3_db.h"

namespace kemo {

bool add_favourite(CppSQLite3DB& db, const InformationRecord& record, std::string_view phone_text) {
    {
        // The inner scope destroys this query before the insert runs on the same table.
        CppSQLite3Query existing =
            db.exec_query("select * from Favorites_tbl where msgid=?", {record.ID});
        if (!existing.eof()) return false;
    }
    // phone_text is stored instead of record.Phone, which may be empty when the detail view
    // fetched the number.
    db.exec_dml(
        "insert into Favorites_tbl "
        "(msgid,type,userid,cityid,globalid,fromcity,tocity,msg,tel,sendtime) "
        "values (?,?,?,?,?,?,?,?,?,?)",
        {record.ID, record.TypeID, record.UserID, record.CityID, record.GlobalID, record.FromCity,
         record.ToCity, record.Message, phone_text, record.SendTime});
    return true;
}

std::vector<InformationRecord> load_favourites(CppSQLite3DB& db) {
    std::vector<InformationRecord> out;
    CppSQLite3Query query = db.exec_query("select * from Favorites_tbl");
    for (; !query.eof(); query.next_row()) {
        InformationRecord record;
        record.fill_from_favourite(query);
        out.push_back(std::move(record));
    }
    return out;
}

void delete_favourite(CppSQLite3DB& db, std::int32_t id) {
    db.exec_dml("delete from Favorites_tbl where id=?", {id});
}

}  // namespace kemo
