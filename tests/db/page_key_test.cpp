/*
 * Checks the key derivation against fixed vectors, against OpenSSL and finally against files that
 * SQLCipher wrote itself. The first two tests cover pbkdf2_hmac_sha1 alone. The last one checks
 * that raw_page_key yields a key the engine accepts for an existing file, and that the wrapper can
 * reopen that file.
 */
#include "db/page_key.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sqlcipher/sqlite3.h>

#include "db/cppsqlite3_db.h"
#include "db_test_support.h"

namespace kemo {
namespace {

// The loop variable is unsigned char on purpose: with a signed char, bytes from 0x80 up would be
// negative and index outside kDigits. Both digits are always written, so 0x0c gives "0c".
std::string hex(const std::string& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

TEST(PageKey, DerivesTheStandardTestVectors) {
    using namespace std::string_literals;
    // The texts are std::string because one vector contains NUL bytes, which the s literals keep.
    // The lengths cover a full 20-byte SHA-1 block, a shortened one (16) and a second block cut
    // off after 5 bytes (25).
    struct Case {
        std::string password, salt;
        int iterations;
        std::size_t length;
        std::string expected;
    };
    // PBKDF2-HMAC-SHA1 test vectors of RFC 6070.
    const Case cases[] = {
        {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {"pass\0word"s, "sa\0lt"s, 4096, 16, "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        EXPECT_EQ(hex(pbkdf2_hmac_sha1(c.password, c.salt, c.iterations, c.length)), c.expected);
    }
}

TEST(PageKey, PasswordsLongerThanABlockAreHashedFirst) {
    // HMAC-SHA1 has a block of 64 bytes and replaces a longer key by its hash. 100 characters
    // forces that path, which the vectors above do not reach.
    const std::string password(100, 'k');
    const std::string salt = "0123456789abcdef";
    // 32 bytes take one whole 20-byte block and 12 bytes of the second.
    std::string expected(32, '\0');
    ASSERT_EQ(PKCS5_PBKDF2_HMAC_SHA1(password.data(), int(password.size()),
                                     reinterpret_cast<const unsigned char*>(salt.data()),
                                     int(salt.size()), 1000, int(expected.size()),
                                     reinterpret_cast<unsigned char*>(expected.data())),
              1);
    EXPECT_EQ(hex(pbkdf2_hmac_sha1(password, salt, 1000, 32)), hex(expected));
}

// The key this program derives opens a file the engine keyed from the passphrase, and
// the wrapper reopens such a file; another passphrase's key does not read it.
TEST(PageKey, OpensWhatTheEngineWroteWithThePassphrase) {
    test::TempFolder folder;
    const auto file = folder / "keyed.db";
    EXPECT_FALSE(raw_page_key(file, test::kPassphrase, 64000)) << "no file, no salt";
    {
        // The connection lives in its own scope, so the file is complete and closed before its
        // salt is read below.
        CppSQLite3DB db;
        db.open(file.string(), test::kPassphrase);
        db.exec_dml("CREATE TABLE t(v); INSERT INTO t VALUES('货源');");
    }
    // Uses the SQLite functions directly to keep the wrapper out of the check. sqlite3_key does
    // not report a wrong key, so the SELECT is the first call that can fail because of it.
    const auto reads_with = [&](const std::string& key) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
        sqlite3_key(db, key.data(), int(key.size()));
        const int rc = sqlite3_exec(db, "SELECT v FROM t", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return rc == SQLITE_OK;
    };
    const std::optional<std::string> key = raw_page_key(file, test::kPassphrase, 64000);
    ASSERT_TRUE(key);
    // This is the size of SQLCipher's raw key form x'...': 64 hex digits for 32 bytes, plus the x
    // and two quotes.
    EXPECT_EQ(key->size(), 67u);
    EXPECT_TRUE(reads_with(*key));
    EXPECT_FALSE(reads_with(*raw_page_key(file, "another passphrase", 64000)));
    // One iteration less already gives a useless key, so the count must match the one the engine
    // used when it wrote the file.
    EXPECT_FALSE(reads_with(*raw_page_key(file, test::kPassphrase, 63999)));

    CppSQLite3DB again;
    again.open(file.string(), test::kPassphrase);
    EXPECT_EQ(again.exec_query("SELECT v FROM t").get_string_field("v", ""), "货源");
}

}  // namespace
}  // namespace kemo
