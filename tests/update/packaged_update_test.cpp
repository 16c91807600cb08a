// A program installed by the package manager: the update thread still checks and names
// the newer version, but downloads and starts nothing.
#include "update/packaged_update.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "local_http_server.h"
#include "test_update_key.h"
#include "update/update_download.h"
#include "update/update_thread.h"

namespace kemo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs a real update thread, configured as package-managed, against a local HTTP server that
// offers a newer signed version. The fixture counts requests for the manifest and for the program
// file separately, and the served program is a script that would leave a file behind if it ran.
// The test lets several checks pass, ends the thread and then compares the counters, the shared
// state and the folder.
class PackagedUpdateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kemo-packaged-update-XXXXXX";
        root_ = ::mkdtemp(pattern);
        const UpdateSecretSeed& seed = test::test_update_seed();
        key_ = public_key_of(seed);
        const std::string program = "#!/bin/sh\ntouch '" + (root_ / "started").string() + "'\n";
        UpdateManifest m;
        m.ver_code = 67;
        m.ver_name = "1.0.6.6";
        m.url = "/kemo-client";
        server_.http().Get("/Update.aspx", [this](const httplib::Request&, httplib::Response& r) {
            ++checks_;
            r.set_content(manifest_, "application/json");
        });
        server_.http().Get("/kemo-client",
                           [this, program](const httplib::Request&, httplib::Response& r) {
                               ++downloads_;
                               r.set_content(program, "application/octet-stream");
                           });
        server_.start();
        // The address is read after start(), and it goes in with the hash before signing, because
        // the signature covers both.
        m.url = server_.base() + "/kemo-client";
        m.sha256 = sha256_hex(program);
        ASSERT_TRUE(sign_manifest(m, seed));
        manifest_ = manifest_json(m);
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
    std::string manifest_;
    UpdatePublicKey key_{};
    // Counted in the server's handlers while the test reads them, hence atomic.
    std::atomic<int> checks_{0}, downloads_{0};
    // Declared last and so destroyed first, while the members its handlers reach through `this`
    // still exist.
    testing::LocalHttpServer server_;
};

TEST_F(PackagedUpdateTest, TheThreadNamesTheNewerVersionButNeverDownloadsOrStartsIt) {
    auto packaged = std::make_shared<PackagedUpdate>();
    UpdateThreadConfig config;
    config.web_base = server_.base();
    config.download_target = update_download_target(root_);
    config.program = root_ / "kemo-client";
    config.period = 10ms;
    config.login_poll = 5ms;
    config.packaged = packaged;
    config.key = key_;  // the tests' key; no build trusts it
    UpdateState state;
    std::atomic<int> launched{0};
    UpdateThreadHooks hooks;
    hooks.logged_in = [] { return std::optional<QueryIdentity>(QueryIdentity{"demo", "北京"}); };
    hooks.launched = [&](bool) { ++launched; };
    {
        UpdateThread thread(config, hooks, state);
        const auto end = std::chrono::steady_clock::now() + 60s;
        // Three requests show that finding version 67 does not end the checks; the deadline keeps
        // a stuck thread from hanging the test.
        while (checks_ < 3 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(5ms);
    }
    // The thread ended with the block above, so nothing below can still change.
    EXPECT_GE(checks_.load(), 3) << "a package-managed program still checks";
    EXPECT_EQ(packaged->newer_version(), std::optional<std::string>("1.0.6.6"));
    EXPECT_EQ(downloads_.load(), 0);
    EXPECT_EQ(launched.load(), 0);
    EXPECT_FALSE(state.launched());
    EXPECT_FALSE(fs::exists(update_download_target(root_)));
    EXPECT_FALSE(fs::exists(root_ / "started"));
}

}  // namespace
}  // namespace kemo
