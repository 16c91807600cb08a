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
        char pattern[] = "/tmp/kemo_config_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        if (const char* old = std::getenv(DeploymentSettings::kConfigEnvironmentVariable)) {
            saved_environment_ = old;
        }
        unsetenv(DeploymentSettings::kConfigEnvironmentVariable);
    }
    void TearDown() override {
        if (saved_environment_) {
            setenv(DeploymentSettings::kConfigEnvironmentVariable, saved_environment_->c_str(), 1);
        } else {
            unsetenv(DeploymentSettings::kConfigEnvironmentVariable);
        }
        fs::remove_all(folder_);
    }
    fs::path write(const std::string& name, const std::string& text) {
        const fs::path file = folder_ / name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

    fs::path folder_;
    std::optional<std::string> saved_environment_;
};

TEST_F(DeploymentSettingsTest, BuiltInDefaultsWithoutAnyFile) {
    EXPECT_EQ(DeploymentSettings{}.database_passphrase, "518204736");
    EXPECT_EQ(DeploymentSettings::load(std::nullopt).database_passphrase, "518204736");
    // An empty variable counts as unset.
    setenv(DeploymentSettings::kConfigEnvironmentVariable, "", 1);
    EXPECT_EQ(DeploymentSettings::load(std::nullopt).database_passphrase, "518204736");
}

TEST_F(DeploymentSettingsTest, FileOverridesDefaultsAndOptionWinsOverEnvironment) {
    const fs::path from_env = write("env.ini", "[database]\npassphrase = from environment\n");
    const fs::path from_option = write("opt.ini", "; deployment\n[Database]\nPassphrase=口令'\"\n");
    const fs::path without_key = write("none.ini", "# nothing set\n[database]\n");

    setenv(DeploymentSettings::kConfigEnvironmentVariable, from_env.c_str(), 1);
    EXPECT_EQ(DeploymentSettings::load(std::nullopt).database_passphrase, "from environment");
    EXPECT_EQ(DeploymentSettings::load(from_option).database_passphrase, "口令'\"");
    EXPECT_EQ(DeploymentSettings::load(without_key).database_passphrase, "518204736");
}

TEST_F(DeploymentSettingsTest, ReadsTheServerSection) {
    const DeploymentSettings defaults;
    EXPECT_EQ(defaults.server_addresses, std::vector<std::string>{"127.0.0.1"});
    EXPECT_EQ(defaults.sotp_port, 8010);
    EXPECT_EQ(defaults.probe_port, 6299);
    EXPECT_EQ(defaults.cipher_key, "k4rqwmpt7,hzxlan");
    const DeploymentSettings s = DeploymentSettings::from_file(
        write("server.ini",
              "[server]\naddresses = 127.0.0.2, 127.0.0.3\nhost_pattern = s%d.kemo.test\n"
              "host_count = 3\nfallback_host = backup.kemo.test\nsotp_port = 18010\n"
              "probe_port = 16299\ncipher_key = 0123456789abcdef\n"));
    EXPECT_EQ(s.server_addresses, (std::vector<std::string>{"127.0.0.2", "127.0.0.3"}));
    EXPECT_EQ(s.server_host_pattern, "s%d.kemo.test");
    EXPECT_EQ(s.server_host_count, 3);
    EXPECT_EQ(s.fallback_host, "backup.kemo.test");
    EXPECT_EQ(s.sotp_port, 18010);
    EXPECT_EQ(s.probe_port, 16299);
    EXPECT_EQ(s.cipher_key, "0123456789abcdef");
    EXPECT_EQ(s.database_passphrase, defaults.database_passphrase);
}

TEST_F(DeploymentSettingsTest, RejectsBadFilesWithLineAndWithoutTheValue) {
    struct Case {
        const char* label;
        std::string text;
        std::string expected_start;  // after the file name
    };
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
    };
    for (const Case& c : cases) {
        const fs::path file = write("bad.ini", c.text);
        try {
            DeploymentSettings::from_file(file);
            ADD_FAILURE() << c.label << ": accepted";
        } catch (const ConfigError& e) {
            const std::string message = e.what();
            EXPECT_TRUE(message.starts_with(file.string() + c.expected_start))
                << c.label << ": " << message;
            EXPECT_EQ(message.find("hunter2-secret"), std::string::npos) << c.label;
        }
    }
}

TEST_F(DeploymentSettingsTest, MissingFileFromEnvironmentIsAnError) {
    const fs::path missing = folder_ / "absent.ini";
    setenv(DeploymentSettings::kConfigEnvironmentVariable, missing.c_str(), 1);
    try {
        DeploymentSettings::load(std::nullopt);
        ADD_FAILURE() << "a missing file was accepted";
    } catch (const ConfigError& e) {
        EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace kemo
