/*
 * Supplies the step that open_encrypted_database runs on each opened connection: create the tables
 * if they are missing, then upgrade if the stored version calls for it. The step reports versions
 * through the captured outcome, and the remaining results are copied over afterwards.
 */
#include "db/local_database.h"

#include "db/encrypted_database.h"
#include "db/local_schema.h"

namespace kemo {

LocalDatabaseOutcome open_local_database(CppSQLite3DB& connection,
                                         const std::filesystem::path& path,
                                         const DeploymentSettings& settings,
                                         const LocalDatabaseOptions& options) {
    LocalDatabaseOutcome outcome;
    const auto prepare = [&](CppSQLite3DB& db) {
        // Reset on each pass, so the version of a file moved aside earlier is not reported for its
        // replacement.
        outcome.found_version = 0;
        // The first read checks the key.
        if (!db.table_exists("Account_tbl")) create_local_schema(db);

        CppSQLite3Query version = db.exec_query("select * from Version");
        if (!version.eof()) {
            const int stored = version.get_int_field("ver", 0);
            outcome.found_version = stored;
            if (local_schema_upgradable(stored)) {
                // Ends the read on this connection before the upgrade begins its transaction.
                version.finalize();
                upgrade_local_schema(db, stored);
                // Reached only if the upgrade did not throw. A version 9 file ends with
                // upgraded_from 9, found_version 12 and two attempts.
                outcome.upgraded_from = stored;
                // Read the upgraded file afresh, like any other.
                return false;
            }
        }
        version.finalize();
        return true;
    };

    const EncryptedOpenOutcome opened = open_encrypted_database(
        connection, path, settings.database_passphrase,
        EncryptedOpenOptions{options.max_attempts, options.kept_copies}, prepare);
    outcome.opened = opened.opened;
    outcome.kept_aside = opened.kept_aside;
    outcome.encrypted = opened.encrypted;
    outcome.attempts = opened.attempts;
    if (!outcome.opened) outcome.failure_message = std::string(kLocalDatabaseOpenFailed);
    return outcome;
}

}  // namespace kemo
