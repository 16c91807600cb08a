#include "db/encrypted_database.h"

#include <string>

#include "db/database_file.h"
#include "platform/private_folder.h"
#include "platform/valid_utf8.h"

namespace kemo {
namespace {

// The engine's message when its cryptographic provider cannot be used; the file is
// then used without encryption for the rest of the run.
constexpr std::string_view kCryptoUnavailable = "Cryptographic provider not available";

}  // namespace

EncryptedOpenOutcome open_encrypted_database(CppSQLite3DB& connection,
                                             const std::filesystem::path& path,
                                             std::string_view passphrase,
                                             const EncryptedOpenOptions& options,
                                             const PrepareDatabase& prepare) {
    EncryptedOpenOutcome outcome;
    const auto fail = [&]() {
        connection.close();
        outcome.opened = false;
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

        // The engine takes a UTF-8 name.
        const std::string utf8_path = path.string();
        if (utf8_path.empty() || !is_valid_utf8(utf8_path)) return fail();

        std::error_code error;
        if (!make_private_folder(path.parent_path(), error)) return fail();
        // A failure here shows up again, with the engine's reason, when it opens.
        make_private_file(path, error);

        try {
            if (use_passphrase) {
                connection.open(utf8_path, passphrase);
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

        // A file written with another passphrase, or one that is not a database, fails
        // at the first read, which is the caller's.
        try {
            if (!prepare(connection)) {
                connection.close();
                continue;
            }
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
