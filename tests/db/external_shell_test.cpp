// The file is checked from outside the program: the sqlcipher shell reads it with
// the passphrase, the plain sqlite3 shell cannot read it at all.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "db/local_database.h"
#include "db_test_support.h"

namespace kemo {
namespace {

namespace fs = std::filesystem;

// The full path of `program` on PATH, or empty.
std::string find_program(const std::string& program) {
    // getenv returns null when PATH is not set, and a std::string must not be built from null; the
    // two usual folders serve instead.
    const char* path = std::getenv("PATH");
    std::string rest = path != nullptr ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        // In the last entry `colon` is npos, so substr takes all that is left and the next line
        // empties `rest`, which ends the loop.
        const std::string folder = rest.substr(0, colon);
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
        // An empty entry in PATH stands for the current folder.
        const fs::path candidate = fs::path(folder.empty() ? "." : folder) / program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

struct ShellResult {
    // -1 means that the shell could not be started or did not exit normally. Real exit codes run
    // from 0 to 255, so the two cannot be mixed up.
    int exit_code = -1;
    std::string output;  // stdout and stderr
};

// Runs `shell` on `database` with `script` on its standard input.
ShellResult run_shell(const std::string& shell, const fs::path& database, const fs::path& script) {
    // popen hands the line to sh, so the paths are in single quotes and must not contain one.
    // Reading /dev/null as the init file keeps a user's own startup file from changing the output,
    // and 2>&1 puts error messages into the text the tests search.
    const std::string command = "'" + shell + "' -batch -init /dev/null '" + database.string() +
                                "' < '" + script.string() + "' 2>&1";
    ShellResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    // pclose waits for the shell to end and returns a wait status, not the exit code itself. The
    // loop above has read to the end of the output by then, so the shell is not cut off while
    // writing.
    const int status = pclose(pipe);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class ExternalShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The temporary folder's name has no quote, so the commands above stay simple.
        ASSERT_EQ(folder_.path().string().find('\''), std::string::npos);
        // A local object, gone when SetUp returns, so the test process no longer holds the
        // database when a shell reads the file.
        CppSQLite3DB db;
        ASSERT_TRUE(open_local_database(db, file_, DeploymentSettings{}).opened);
        db.exec_dml("insert into Account_tbl (username, password) values (?, ?)",
                    {"扬州物流", "p'w"});
    }
    test::TempFolder folder_;
    // Must stay below folder_, because its initializer uses that member.
    fs::path file_ = folder_ / "KemoConfig.db";
};

TEST_F(ExternalShellTest, SqlcipherShellReadsTheTablesWithThePassphrase) {
    const std::string sqlcipher = find_program("sqlcipher");
    // A machine without the shell skips the test instead of failing it.
    if (sqlcipher.empty())
        GTEST_SKIP() << "the sqlcipher shell is not installed (package sqlcipher)";

    const fs::path script = folder_ / "read.sql";
    // The key has to come before the first statement that reads the file. The prefixes such as
    // 'version=' let each result be found in the joined output.
    test::write_bytes(script, std::string("PRAGMA key = '") + test::kPassphrase +
                                  "';\n"
                                  "select 'version=' || ver from Version;\n"
                                  "select 'options=' || count(*) from Setting2_tbl;\n"
                                  "select 'account=' || username from Account_tbl;\n"
                                  "select 'font=' || font from Setting_tbl;\n");
    const ShellResult result = run_shell(sqlcipher, file_, script);
    EXPECT_EQ(result.exit_code, 0) << result.output;
    // The newline is part of the search; without it "version=12" would also match a version 120.
    EXPECT_NE(result.output.find("version=12\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("options=10\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("account=扬州物流\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("font=微软雅黑\n"), std::string::npos) << result.output;

    // Without the right key the same shell reads nothing.
    test::write_bytes(script,
                      "PRAGMA key = 'wrong';\nselect 'account=' || username from Account_tbl;\n");
    const ShellResult wrong = run_shell(sqlcipher, file_, script);
    EXPECT_EQ(wrong.output.find("account="), std::string::npos) << wrong.output;
    // Setting a wrong key is not itself an error: the engine notices it at the first read, so it
    // is the select that reports this.
    EXPECT_NE(wrong.output.find("not a database"), std::string::npos) << wrong.output;
}

// An encrypted file lacks the header sqlite3 expects, so the first select already fails. Neither
// the table name nor the stored user name may appear in the output.
TEST_F(ExternalShellTest, PlainSqliteShellCannotReadTheFile) {
    const std::string sqlite3 = find_program("sqlite3");
    if (sqlite3.empty()) GTEST_SKIP() << "the sqlite3 shell is not installed (package sqlite3)";

    const fs::path script = folder_ / "plain.sql";
    test::write_bytes(script,
                      "select name from sqlite_master;\n"
                      "select username from Account_tbl;\n");
    const ShellResult result = run_shell(sqlite3, file_, script);
    EXPECT_NE(result.exit_code, 0) << result.output;
    EXPECT_NE(result.output.find("not a database"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("Account_tbl"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("扬州物流"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace kemo
