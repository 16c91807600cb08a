// Prepares a user's data folder for an unattended start of kemo-client: remembers an
// account with its password and automatic login in the client's database, as the login
// window does after a login with both boxes ticked, so the next start logs in by itself.
// The data folder (XDG_DATA_HOME) and the database key (--config or KEMO_CONFIG) are
// found exactly as kemo-client finds them.
//
//   kemo_app_remember_account [--config FILE] ACCOUNT PASSWORD
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "db/cppsqlite3_db.h"
#include "db/cppsqlite3_exception.h"
#include "db/local_database.h"
#include "platform/deployment_settings.h"
#include "platform/user_folders.h"

int main(int argc, char** argv) {
    std::optional<std::filesystem::path> config;
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--config") {
        config = argv[2];
        first = 3;
    }
    if (argc - first != 2) {
        std::fprintf(stderr, "usage: %s [--config FILE] ACCOUNT PASSWORD\n", argv[0]);
        return 2;
    }
    const std::string account = argv[first];
    const std::string password = argv[first + 1];

    kemo::DeploymentSettings deployment;
    try {
        deployment = kemo::DeploymentSettings::load(config);
    } catch (const kemo::ConfigError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
    const std::filesystem::path file =
        kemo::client_data_folder() / std::string(kemo::kLocalDatabaseFileName);
    kemo::CppSQLite3DB db;
    kemo::LocalDatabaseOutcome outcome = kemo::open_local_database(db, file, deployment);
    if (!outcome.opened) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), outcome.failure_message.c_str());
        return 1;
    }
    try {
        // The newest row is the one the login window offers; only it logs in by itself.
        db.exec_dml("delete from Account_tbl where username = ?", {account});
        db.exec_dml("update Account_tbl set isautologin = 0");
        db.exec_dml(
            "insert into Account_tbl (isautologin,resendinv,resendnum,isonlyemergency,"
            "isshowtel,isplaysound,username,password,maintitle,skin) values "
            "(?,?,?,?,?,?,?,?,?,?)",
            {1, 0, 0, 2047, 1, 1, account, password, std::string(), std::string()});
    } catch (const kemo::CppSQLite3Exception& error) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), error.what());
        return 1;
    }
    return 0;
}
