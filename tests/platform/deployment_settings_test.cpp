/*
 * Checks the settings a deployment can change: the built-in values, the ini file that overrides
 * them and the errors for a file that cannot be used. The fixture gives each test a temporary
 * folder and an unset environment variable, and puts the variable back afterwards. Tests either
 * parse one file with from_file() or go through load(), which takes the path from the option
 * first, then from the variable, and else uses the defaults. The environment belongs to the whole
 * process, so tests of this fixture must not run in parallel threads.
 */
#include "platform/deployment_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace kemo {
namespace {

namespace fs = std::filesystem;

class DeploymentSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp() writes the folder's name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/kemo_config_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // Copied into a string because the pointer from getenv() may not survive the unsetenv()
        // below.
        if (const char* old = std::getenv(DeploymentSettings::kConfigEnvironmentVariable)) {
            saved_environment_ = old;
        }
        // A variable set on the machine that runs the tests would otherwise replace the defaults
        // they expect.
        unsetenv(DeploymentSettings::kConfigEnvironmentVariable);
    }
    void TearDown() override {
        // Tests set the variable themselves, so it is put back in either case: to its old value,
        // overwriting theirs, or to unset.
        if (saved_environment_) {
            setenv(DeploymentSettings::kConfigEnvironmentVariable, saved_environment_->c_str(), 1);
        } else {
            unsetenv(DeploymentSettings::kConfigEnvironmentVariable);
        }
        fs::remove_all(folder_);
    }
    // Binary mode keeps the bytes as given. The temporary stream closes at the end of its
    // statement, so the file is complete when the path is returned; a second call with the same
    // name replaces the text.
    fs::path write(const std::string& name, const std::string& text) {
        const fs::path file = folder_ / name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    fs::path folder_;
    // Empty means the variable was not set, which is not the same as set to an empty text.
    std::optional<std::string> saved_environment_;
};

TEST_F(DeploymentSettingsTest, BuiltInDefaultsWithoutAnyFile) {
    EXPECT_EQ(DeploymentSettings{}.database_passphrase, "518204736");
    EXPECT_EQ(DeploymentSettings::load(std::nullopt).database_passphrase, "518204736");
    // An empty variable counts as unset.
    setenv(DeploymentSettings::kConfigEnvironmentVariable, "", 1);
    // Taken as a path, the empty text would name no file and load() would have to fail.
    EXPECT_EQ(DeploymentSettings::load(std::nullopt).database_passphrase, "518204736");
}

TEST_F(DeploymentSettingsTest, NamesNoUpdateKeyUnlessGivenOne) {
    EXPECT_EQ(DeploymentSettings{}.update_public_key, "");
    const std::string key = "62D3e3cec7737c54c756032d236e596a9ed5fb73703750a84ae1b84405b62dab";
    // The key comes back as written: its capital letter is neither rejected nor turned into a
    // small one.
    EXPECT_EQ(DeploymentSettings::from_file(write("k.ini", "[update]\npublic_key = " + key + "\n"))
                  .update_public_key,
              key);
}

TEST_F(DeploymentSettingsTest, FileOverridesDefaultsAndOptionWinsOverEnvironment) {
    const fs::path from_env = write("env.ini", "[database]\npassphrase = from environment\n");
    // Covers several reading rules at once: a semicolon starts a comment, section and key names
    // match in any case, blanks around the equals sign are optional, and quotes belong to the
    // value.
    const fs::path from_option = write("opt.ini", "; deployment\n[Database]\nPassphrase=口令'\"\n");
    const fs::path without_key = write("none.ini", "# nothing set\n[database]\n");

    setenv(DeploymentSettings::kConfigEnvironmentVariable, from_env.c_str(), 1);
    EXPECT_EQ(DeploymentSettings::load(std::nullopt).database_passphrase, "from environment");
    EXPECT_EQ(DeploymentSettings::load(from_option).database_passphrase, "口令'\"");
    // Only one file is read. The option's file sets no passphrase, so the default applies and not
    // the value from the variable's file, which is still set here.
    EXPECT_EQ(DeploymentSettings::load(without_key).database_passphrase, "518204736");
}

TEST_F(DeploymentSettingsTest, ReadsTheServerSection) {
    const DeploymentSettings defaults;
    EXPECT_EQ(defaults.server_addresses, std::vector<std::string>{"127.0.0.1"});
    EXPECT_EQ(defaults.sotp_port, 8010);
    EXPECT_EQ(defaults.probe_port, 6299);
    EXPECT_EQ(defaults.cipher_key, "k4rqwmpt7,hzxlan");
    // Sets nothing but the server section, so the last check can show that settings outside it
    // keep their defaults.
    const DeploymentSettings s = DeploymentSettings::from_file(
        write("server.ini",
              "[server]\naddresses = 127.0.0.2, 127.0.0.3\nhost_pattern = s%d.kemo.test\n"
              "host_count = 3\nfallback_host = backup.kemo.test\nsotp_port = 18010\n"
              "probe_port = 16299\ncipher_key = 0123456789abcdef\n"));
    // The blank after the comma is not part of the second address.
    EXPECT_EQ(s.server_addresses, (std::vector<std::string>{"127.0.0.2", "127.0.0.3"}));
    // The pattern is stored as it stands, with its %d not yet filled in.
    EXPECT_EQ(s.server_host_pattern, "s%d.kemo.test");
    EXPECT_EQ(s.server_host_count, 3);
    EXPECT_EQ(s.fallback_host, "backup.kemo.test");
    EXPECT_EQ(s.sotp_port, 18010);
    EXPECT_EQ(s.probe_port, 16299);
    EXPECT_EQ(s.cipher_key, "0123456789abcdef");
    EXPECT_EQ(s.database_passphrase, defaults.database_passphrase);
}

TEST_F(DeploymentSettingsTest, WebPartnerAndToolDefaultsPointAtThisComputer) {
    const DeploymentSettings d;
    EXPECT_EQ(d.web_side_base(), "http://127.0.0.1:8888");
    // The port is written out even where it is the usual one for http.
    EXPECT_EQ(d.web_report_base(), "http://127.0.0.1:80");
    EXPECT_EQ(d.partner_base(), "http://127.0.0.1:3001");
    // A page given as a path is joined to the base of the side port, not the report port.
    EXPECT_EQ(d.web_page_address(d.full_ad_page), "http://127.0.0.1:8888/advfull.aspx");
    EXPECT_EQ(d.calculator_command, std::vector<std::string>{"gnome-calculator"});
    EXPECT_EQ(d.text_editor_command, std::vector<std::string>{"gnome-text-editor"});
    // Stops the test on a wrong size, since the loop below uses the same index for kToolMenuItems.
    ASSERT_EQ(d.tool_pages.size(), 11u);
    for (std::size_t i = 0; i < d.tool_pages.size(); ++i) {
        // The pages keep the order of the menu items, so one index serves both lists.
        EXPECT_EQ(d.tool_pages[i].item, DeploymentSettings::kToolMenuItems[i]);
    }
    EXPECT_EQ(d.tool_page_address("menu_tool_map"), "http://127.0.0.1:8888/tools/map.aspx");
    EXPECT_EQ(d.tool_page_address("menu_tool_odograph"),
              "http://127.0.0.1:8888/tools/odograph.aspx");
    EXPECT_EQ(d.tool_page_address("menu_tool_calc"), std::nullopt);  // a program, not a page
}

TEST_F(DeploymentSettingsTest, ReadsTheWebPartnerAndToolSections) {
    const DeploymentSettings s = DeploymentSettings::from_file(
        write("web.ini",
              "[web]\nhost = web.kemo.test\nside_port = 18888\nreport_port = 18080\n"
              "full_ad_page = https://ads.kemo.test/full?x=1\n"
              "left_panel = no\nprepare_engine = false\nwebsite_page = /\n"
              "help_page = https://help.kemo.test/\n"
              "[partner]\nhost = ::1\nport = 13001\n"
              "[tools]\ncalculator = /usr/bin/qalculate-gtk  --mode\tsimple\n"
              "text_editor = kate\nMenu_Tool_Train = http://trains.kemo.test/t\n"
              "menu_tool_ip = /ip.aspx?q=1\n"));
    EXPECT_EQ(s.web_side_base(), "http://web.kemo.test:18888");
    EXPECT_EQ(s.web_report_base(), "http://web.kemo.test:18080");
    // A full address is used unchanged; only a path gets the configured host and port in front.
    EXPECT_EQ(s.web_page_address(s.full_ad_page), "https://ads.kemo.test/full?x=1");
    // The file says "no" here and "false" for the next switch; both turn a setting off.
    EXPECT_FALSE(s.web_left_panel);
    EXPECT_FALSE(s.web_prepare_engine);
    EXPECT_TRUE(DeploymentSettings().web_prepare_engine);  // on unless switched off
    EXPECT_EQ(s.web_page_address(s.website_page), "http://web.kemo.test:18888/");
    EXPECT_EQ(s.web_page_address(s.help_page), "https://help.kemo.test/");
    // The file does not name this page, so its built-in path is joined to the host and port from
    // the file.
    EXPECT_EQ(s.web_page_address(s.user_center_page), "http://web.kemo.test:18888/usercenter.aspx");
    // An IPv6 address needs brackets in a URL, or its colons would run into the one before the
    // port.
    EXPECT_EQ(s.partner_base(), "http://[::1]:13001");
    // Blanks and tabs both separate words, and a run of them counts as one: two blanks and a tab
    // give three words, with no empty one.
    EXPECT_EQ(s.calculator_command,
              (std::vector<std::string>{"/usr/bin/qalculate-gtk", "--mode", "simple"}));
    EXPECT_EQ(s.text_editor_command, std::vector<std::string>{"kate"});
    // The file writes this key with capitals, yet it is found under its lower-case name.
    EXPECT_EQ(s.tool_page_address("menu_tool_train"), "http://trains.kemo.test/t");
    EXPECT_EQ(s.tool_page_address("menu_tool_ip"), "http://web.kemo.test:18888/ip.aspx?q=1");
    // The others keep their built-in pages, on the configured back end.
    EXPECT_EQ(s.tool_page_address("menu_tool_car"), "http://web.kemo.test:18888/tools/car.aspx");
    const DeploymentSettings bracketed =
        DeploymentSettings::from_file(write("v6.ini", "[web]\nhost = [fd00::2]\n"));
    // A host already in brackets does not get a second pair.
    EXPECT_EQ(bracketed.web_side_base(), "http://[fd00::2]:8888");
}

TEST_F(DeploymentSettingsTest, RejectsBadFilesWithLineAndWithoutTheValue) {
    struct Case {
        const char* label;
        std::string text;
        std::string expected_start;  // after the file name
    };
    // Many of the rejected texts carry the same marker word, as a value or part of one, so a
    // single search can prove that a message does not quote it. The ports 70000 and 65536 lie
    // above the largest one, 65535; zero, a minus sign and trailing letters are refused as well.
    const Case cases[] = {
        {"empty passphrase", "[database]\n\npassphrase =   \n",
         ":3: [database] passphrase: must not be empty"},
        {"unknown key", "[database]\npasphrase = hunter2-secret\n",
         ":2: [database] pasphrase: unknown setting"},
        {"unknown section", "[db]\npassphrase = hunter2-secret\n",
         ":2: [db] passphrase: unknown setting"},
        {"key outside a section", "passphrase = hunter2-secret\n",
         ":1: [] passphrase: unknown setting"},
        {"malformed line", "[database]\npassphrase hunter2-secret\n", ":2: expected"},
        {"port out of range", "[server]\nsotp_port = 70000\n",
         ":2: [server] sotp_port: must be a port number"},
        {"port not a number", "[server]\nprobe_port = 80a\n",
         ":2: [server] probe_port: must be a port number"},
        {"cipher key of the wrong size", "[server]\ncipher_key = hunter2-secret\n",
         ":2: [server] cipher_key: must be exactly 16 bytes"},
        {"empty address", "[server]\naddresses = 10.0.0.1,,10.0.0.2\n",
         ":2: [server] addresses: has an empty address"},
        {"update key of the wrong size", "[update]\npublic_key = 62d3e3cec7\n",
         ":2: [update] public_key: must be 64 hexadecimal digits"},
        {"update key not hexadecimal",
         "[update]\npublic_key = "
         "z2d3e3cec7737c54c756032d236e596a9ed5fb73703750a84ae1b84405b62dab\n",
         ":2: [update] public_key: must be 64 hexadecimal digits"},
        {"web host with a path", "[web]\nhost = hunter2-secret/x\n",
         ":2: [web] host: must be a host name or address"},
        {"web host with a user", "[web]\nhost = hunter2-secret@evil\n",
         ":2: [web] host: must be a host name or address"},
        {"empty partner host", "[partner]\nhost =\n",
         ":2: [partner] host: must be a host name or address"},
        {"half a bracket", "[partner]\nhost = [hunter2-secret\n",
         ":2: [partner] host: must be a host name or address"},
        {"side port zero", "[web]\nside_port = 0\n", ":2: [web] side_port: must be a port number"},
        {"report port", "[web]\nreport_port = -80\n",
         ":2: [web] report_port: must be a port number"},
        {"partner port", "[partner]\nport = 65536\n", ":2: [partner] port: must be a port number"},
        {"switch that is neither", "[web]\nleft_panel = maybe\n",
         ":2: [web] left_panel: must be true or false"},
        {"page of another scheme", "[web]\nfull_ad_page = file:///hunter2-secret\n",
         ":2: [web] full_ad_page: must be a path beginning with / or an http(s) address"},
        {"page with a blank", "[tools]\nmenu_tool_map = /hunter2-secret x\n",
         ":2: [tools] menu_tool_map: must be a path beginning with / or an http(s) address"},
        {"page of no host", "[tools]\nmenu_tool_car = //hunter2-secret/x\n",
         ":2: [tools] menu_tool_car: must be a path beginning with / or an http(s) address"},
        {"unknown tool", "[tools]\nmenu_tool_weather = /hunter2-secret\n",
         ":2: [tools] menu_tool_weather: unknown setting"},
        {"tool page in another section", "[web]\nmenu_tool_map = /x\n",
         ":2: [web] menu_tool_map: unknown setting"},
        {"blank command", "[tools]\ncalculator = \t \n",
         ":2: [tools] calculator: must name a program"},
    };
    for (const Case& c : cases) {
        // Each round overwrites the same file, so no text from the case before remains.
        const fs::path file = write("bad.ini", c.text);
        try {
            DeploymentSettings::from_file(file);
            // Records the failure and goes on, so one accepted file does not hide the results of
            // the other cases.
            ADD_FAILURE() << c.label << ": accepted";
        } catch (const ConfigError& e) {
            const std::string message = e.what();
            // Comparing from the start fixes the form of the message: path, line, section and key,
            // then the reason.
            EXPECT_TRUE(message.starts_with(file.string() + c.expected_start))
                << c.label << ": " << message;
            EXPECT_EQ(message.find("hunter2-secret"), std::string::npos) << c.label;
        }
    }
}

// A variable that names a missing file must not fall back to the defaults, or a mistyped path
// would go unnoticed and the client would run with the wrong settings.
TEST_F(DeploymentSettingsTest, MissingFileFromEnvironmentIsAnError) {
    const fs::path missing = folder_ / "absent.ini";
    setenv(DeploymentSettings::kConfigEnvironmentVariable, missing.c_str(), 1);
    try {
        DeploymentSettings::load(std::nullopt);
        ADD_FAILURE() << "a missing file was accepted";
    } catch (const ConfigError& e) {
        // The message has to contain the path, since it came from the environment and the user may
        // not know where to look.
        EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace kemo
