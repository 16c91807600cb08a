/*
 * Creates the market tables in an empty database, or checks the version recorded in an existing
 * one. The tables and their version and floor rows are committed together, so an interrupted
 * creation does not leave a partial schema behind.
 */
#include "market/market_schema.h"

#include <string>
#include <string_view>

#include "db/savepoint.h"

namespace kemo {
namespace {

// The primary keys of the count tables start with the names, which suits reading one city or lane
// over a range of hours. Deleting by hour needs the separate hour indexes; SeenText_tbl has none
// because its key already begins with the hour.
constexpr std::string_view kTables[] = {
    "create table MarketMeta_tbl (name text primary key, value integer not null)",
    "create table CityCount_tbl (city text not null, hour integer not null, "
    "type integer not null, origin integer not null, n integer not null, "
    "primary key (city, hour, type, origin)) without rowid",
    "create index CityCount_hour on CityCount_tbl (hour)",
    "create table LaneCount_tbl (from_city text not null, to_city text not null, "
    "hour integer not null, type integer not null, n integer not null, "
    "primary key (from_city, to_city, hour, type)) without rowid",
    "create index LaneCount_to on LaneCount_tbl (to_city, hour)",
    "create index LaneCount_hour on LaneCount_tbl (hour)",
    "create table SeenNotice_tbl (globalid integer primary key, hour integer not null)",
    "create index SeenNotice_hour on SeenNotice_tbl (hour)",
    "create table SeenText_tbl (hour integer not null, userid integer not null, "
    "digest integer not null, primary key (hour, userid, digest)) without rowid",
};

}  // namespace

void prepare_market_schema(CppSQLite3DB& db) {
    // The first read; it checks the passphrase.
    const int objects = db.exec_scalar("select count(*) from sqlite_master");
    if (objects == 0) {
        // Only an empty file takes a vacuum mode.
        db.exec_dml("pragma auto_vacuum = incremental");
        Savepoint transaction(db);
        for (std::string_view statement : kTables) db.exec_dml(statement);
        db.exec_dml("insert into MarketMeta_tbl (name, value) values ('version', ?)",
                    {kMarketSchemaVersion});
        // The row has to exist from the start: MarketStore::prune raises it with an update, which
        // would change nothing if it were absent.
        db.exec_dml("insert into MarketMeta_tbl (name, value) values ('floor', 0)");
        transaction.commit();
        return;
    }
    if (!db.table_exists("MarketMeta_tbl")) {
        throw CppSQLite3Exception(CPPSQLITE_ERROR, "Not a market file");
    }
    // Without a version row max() yields null, which becomes 0 and fails the comparison below.
    const int version =
        db.exec_scalar("select coalesce(max(value), 0) from MarketMeta_tbl where name='version'");
    if (version != kMarketSchemaVersion) {
        throw CppSQLite3Exception(CPPSQLITE_ERROR,
                                  "Market file of version " + std::to_string(version));
    }
}

}  // namespace kemo
