/*
 * Checks the INI parser from text to entries and from bad input to error. Well-formed text is
 * parsed in memory and looked up by section and key, with the line number kept for each entry.
 * Malformed text must raise an IniError that carries the source name, the line and a message built
 * from both. Loading from disk is tested last, where failures concern the file as a whole.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace kemo {
namespace {

TEST(IniFile, ReadsSectionsKeysAndValues) {
    const IniFile ini = IniFile::parse(
        "\xEF\xBB\xBF; leading comment\r\n"
        "top = level\r\n"
        "\n"
        "[Database]\n"
        "  # indented comment\n"
        "\tPassphrase\t=  a;b#c=d  \n"
        "[servers]\n"
        "list = 杭州, 上海\n"
        "empty =\n",
        "test.ini");
    // Only the four assignments count; comments, blank lines and section headers make no entries.
    ASSERT_EQ(ini.entries().size(), 4u);

    const IniFile::Entry* top = ini.find("", "top");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->value, "level");
    EXPECT_EQ(top->line, 2);

    // Names ignore ASCII case; the value is kept verbatim between its outer blanks.
    const IniFile::Entry* pass = ini.find("DATABASE", "passphrase");
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->section, "database");
    EXPECT_EQ(pass->key, "passphrase");
    // A semicolon or hash inside a value starts no comment, and only the first equals sign
    // separates key from value.
    EXPECT_EQ(pass->value, "a;b#c=d");
    EXPECT_EQ(pass->line, 6);

    EXPECT_EQ(ini.find("servers", "list")->value, "杭州, 上海");
    // A key with nothing after the equals sign is still an entry, with an empty value; a null
    // result is kept for absent keys.
    EXPECT_EQ(ini.find("servers", "empty")->value, "");
    EXPECT_EQ(ini.find("servers", "passphrase"), nullptr);
    EXPECT_EQ(ini.find("database", "list"), nullptr);
}

TEST(IniFile, EmptyAndCommentOnlyTextsHaveNoEntries) {
    for (const char* text : {"", "\n\n", "; a\n# b\n   \n", "[only]\n"}) {
        EXPECT_TRUE(IniFile::parse(text).entries().empty()) << text;
    }
}

struct Malformed {
    const char* label;
    // A std::string and not a char pointer, so that a text can contain a NUL byte.
    std::string text;
    int line;
    const char* problem;  // part of the message
};

TEST(IniFile, MalformedLinesNameFileAndLine) {
    const Malformed cases[] = {
        {"no equals sign", "[a]\nx = 1\nsecret-value-without-equals\n", 3,
         "expected 'key = value'"},
        {"unclosed section", "\n[database\n", 2, "must end with ']'"},
        {"empty section name", "[ ]\n", 1, "section name"},
        {"blank key", "[a]\n = 5\n", 2, "a key must be"},
        {"key with a space", "[a]\nmy key = 5\n", 2, "a key must be"},
        {"duplicate key", "[a]\nx=1\n[b]\nx=2\n[A]\nX=3\n", 6, "already set on line 2"},
        {"invalid UTF-8", "[a]\nx = caf\xE9\n", 2, "not valid UTF-8"},
        {"NUL byte", std::string("[a]\nx = a\0b\n", 12), 2, "NUL byte"},
    };
    for (const Malformed& c : cases) {
        try {
            IniFile::parse(c.text, "deploy.ini");
            ADD_FAILURE() << c.label << ": no error";
        } catch (const IniError& e) {
            EXPECT_EQ(e.line(), c.line) << c.label;
            EXPECT_EQ(e.source(), "deploy.ini") << c.label;
            const std::string message = e.what();
            EXPECT_TRUE(message.starts_with("deploy.ini:" + std::to_string(c.line) + ": "))
                << c.label << ": " << message;
            EXPECT_NE(message.find(c.problem), std::string::npos) << c.label << ": " << message;
            // Values may be secret: the offending line is never repeated.
            EXPECT_EQ(message.find("secret-value"), std::string::npos) << c.label;
        }
    }
}

TEST(IniFile, LoadReportsUnreadableFiles) {
    char pattern[] = "/tmp/kemo_ini_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;

    const std::filesystem::path file = folder / "k.ini";
    std::ofstream(file) << "[a]\nb = c\n";
    EXPECT_EQ(IniFile::load(file).find("a", "b")->value, "c");
    EXPECT_EQ(IniFile::load(file).source(), file.string());

    // A folder exists but cannot be read as a file, so it must fail just like a missing one.
    for (const std::filesystem::path& bad : {folder / "missing.ini", folder}) {
        try {
            IniFile::load(bad);
            ADD_FAILURE() << bad << ": no error";
        } catch (const IniError& e) {
            EXPECT_EQ(e.line(), 0);
            EXPECT_TRUE(std::string(e.what()).starts_with(bad.string() + ": ")) << e.what();
        }
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kemo
