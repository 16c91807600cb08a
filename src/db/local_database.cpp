#include "db/local_database.h"

#include <optional>

#include "db/database_file.h"
#include "db/local_schema.h"
#include "platform/valid_utf8.h"

namespace kemo {
namespace {

// The engine's message when its cryptographic provider cannot be used; the file is
// then used without encryption for the rest of the run.
constexpr std::string_view kCryptoUnavailable = "Cryptographic provider not available";

}  // namespace

LocalDatabaseOutcome open_local_database(CppSQLite3DB& connection,
                                         const std::filesystem::path& path,
                                         const DeploymentSettings& settings,
                                         const LocalDatabaseOptions& options) {
    LocalDatabaseOutcome outcome;
    const auto fail = [&]() {
        connection.close();
        outcome.opened = false;
        outcome.failure_message = std::string(kLocalDatabaseOpenFailed);
        return outcome;
    };
    const auto set_aside = [&]() {
        connection.close();
        if (auto kept = keep_database_aside(path, options.kept_copies)) {
            outcome.kept_aside.push_back(*kept);
        }
    };

    bool use_passphrase = true;
    while (outcome.attempts < options.max_attempts) {
        ++outcome.attempts;
        outcome.found_version = 0;

        // The engine takes a UTF-8 name.
        const std::string utf8_path = path.string();
        if (utf8_path.empty() || !is_valid_utf8(utf8_path)) return fail();

        std::error_code error;
        if (!make_private_folder(path.parent_path(), error)) return fail();
        // A failure here shows up again, with the engine's reason, when it opens.
        make_private_file(path, error);

        try {
            if (use_passphrase) {
                connection.open(utf8_path, settings.database_passphrase);
            } else {
                connection.open(utf8_path);
            }
        } catch (const CppSQLite3Exception& e) {
            if (e.error_message().find(kCryptoUnavailable) != std::string::npos) {
                use_passphrase = false;
            }
            set_aside();
            continue;
        }
        outcome.encrypted = use_passphrase;

        // The first read checks the key: a file written with another passphrase, or
        // one that is not a database, fails here.
        try {
            if (!connection.table_exists("Account_tbl")) create_local_schema(connection);
        } catch (const CppSQLite3Exception&) {
            set_aside();
            continue;
        }

        try {
            CppSQLite3Query version = connection.exec_query("select * from Version");
            if (!version.eof()) {
                const int stored = version.get_int_field("ver", 0);
                outcome.found_version = stored;
                if (local_schema_upgradable(stored)) {
                    version.finalize();
                    upgrade_local_schema(connection, stored);
                    outcome.upgraded_from = stored;
                    // Read the upgraded file afresh, like any other.
                    connection.close();
                    continue;
                }
            }
            version.finalize();
        } catch (const CppSQLite3Exception&) {
            set_aside();
            continue;
        }

        outcome.opened = true;
        return outcome;
    }
    return fail();
}

}  // namespace kemo
