// The update thread: it waits for the login, refreshes the advertisements every period,
// hands a verified build to the updater once, and is stopped and joined by its owner.
#include "update/update_thread.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "local_http_server.h"
#include "test_update_key.h"
#include "update/update_download.h"

namespace kemo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Drives real update threads against a local HTTP server whose "new build" is a shell script that
// writes down its arguments. A test calls offer() to sign a manifest, adjusts a copy of config(),
// sets hooks that count what the thread reports, and then starts the thread. From there it polls
// those counters, the shared UpdateState and the script's record until the expected point is
// reached. Where a test claims that something does not happen, it first waits for several rounds
// or uses a wait far longer than the polling limit.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = 60s) {
    // The steady clock keeps a change of the system time from cutting the wait short or stretching
    // it.
    const auto end = std::chrono::steady_clock::now() + limit;
    // Tested before the deadline, so a condition that already holds passes at once. It may run
    // many times and has to allow that.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class UpdateThreadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kemo-update-thread-XXXXXX";
        root_ = ::mkdtemp(pattern);
        seed_ = test::test_update_seed();
        // The "new build": a script that records the arguments it was started with.
        program_ = "#!/bin/sh\necho \"$@\" > '" + (root_ / "started").string() + "'\n";
        // Reads manifest_ without a lock, which is why offer() has to come before the thread.
        // Until then the answer is empty.
        server_.http().Get("/Update.aspx", [this](const httplib::Request&, httplib::Response& r) {
            ++checks_;
            r.set_content(manifest_, "application/json");
        });
        server_.http().Get("/kemo-client", [this](const httplib::Request&, httplib::Response& r) {
            r.set_content(program_, "application/octet-stream");
        });
        server_.start();
    }
    // With WNOHANG, waitpid gives 0 while children still run and -1 when none are left, so the
    // loop ends without blocking.
    void TearDown() override {
        // The "updaters" this test started: reaped, as their parent would.
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        fs::remove_all(root_);
    }

    // What the back end answers from now on (set before the thread starts).
    void offer(int ver_code) {
        UpdateManifest m;
        m.ver_code = ver_code;
        m.ver_name = "1.0.6.6";
        // Address and hash are set before signing, because the signature covers them.
        m.url = server_.base() + "/kemo-client";
        m.sha256 = sha256_hex(program_);
        // A failed assertion leaves offer() but not the calling test, and manifest_ then keeps its
        // former text.
        ASSERT_TRUE(sign_manifest(m, seed_));
        manifest_ = manifest_json(m);
    }
    // Returns a fresh copy with short waits, so that several rounds fit into a test. The running
    // version stays at its default, which the tests below see as 66.
    UpdateThreadConfig config() const {
        UpdateThreadConfig c;
        c.web_base = server_.base();
        c.download_target = update_download_target(root_);
        // No such file is created here: the path is just passed on to the script as an argument.
        c.program = root_ / "kemo-client";
        c.key = public_key_of(seed_);  // a deployment that trusts the test key
        c.period = 20ms;
        c.login_poll = 5ms;
        return c;
    }

    fs::path root_;
    UpdateSecretSeed seed_{};
    std::string program_, manifest_;
    std::atomic<int> checks_{0};
    // Declared last and so destroyed first, before the strings and the counter its handlers use.
    testing::LocalHttpServer server_;
};

TEST_F(UpdateThreadTest, WaitsForTheLoginThenChecksAndRefreshesEveryPeriod) {
    // The same code as the running version: checks go on, but there is nothing to install.
    offer(66);
    std::atomic<int> asked{0}, refreshed{0};
    std::atomic<bool> logged_in{false};
    std::atomic<int> after_login{0};
    UpdateState state;
    UpdateThreadHooks hooks;
    // Called on the update thread while the test changes and reads the values, hence the atomics.
    hooks.logged_in = [&]() -> std::optional<QueryIdentity> {
        ++asked;
        if (!logged_in) return std::nullopt;
        return QueryIdentity{"demo", "北京"};
    };
    hooks.after_login = [&](const QueryIdentity& who) {
        EXPECT_EQ(who.account, "demo");
        ++after_login;
    };
    hooks.refresh_ads = [&] { ++refreshed; };
    hooks.launched = [](bool) { ADD_FAILURE() << "nothing to launch"; };
    {
        UpdateThread thread(config(), hooks, state);
        EXPECT_TRUE(state.thread_running());
        // Three questions without a login show that the thread keeps polling, so the zero checks
        // below mean something.
        ASSERT_TRUE(eventually([&] { return asked >= 3; }));
        EXPECT_EQ(checks_.load(), 0) << "checked before the login";
        logged_in = true;
        // Several rounds must pass, or the single after_login call expected below would prove
        // little.
        ASSERT_TRUE(eventually([&] { return refreshed >= 3 && checks_ >= 3; }));
    }
    // Leaving the block ends the thread, so the flag can be read without polling.
    EXPECT_FALSE(state.thread_running());
    EXPECT_EQ(after_login.load(), 1);
    EXPECT_FALSE(state.launched());
    EXPECT_FALSE(fs::exists(update_download_target(root_)));
}

TEST_F(UpdateThreadTest, HandsAVerifiedBuildToTheUpdaterOnceAndChecksNoMore) {
    offer(67);
    std::atomic<int> launched{0}, refreshed{0};
    // Starts as true, so the false expected below can come just from the hook.
    std::atomic<bool> immediate{true};
    UpdateState state;
    UpdateThreadHooks hooks;
    hooks.logged_in = [] { return std::optional<QueryIdentity>(QueryIdentity{"demo", "北京"}); };
    hooks.refresh_ads = [&] { ++refreshed; };
    hooks.launched = [&](bool now) {
        // Stored before the count goes up: whoever sees launched above 0 also sees the right
        // value.
        immediate = now;
        ++launched;
    };
    {
        UpdateThread thread(config(), hooks, state);
        // The refreshes have to continue after the hand-over; by the third one, a second check
        // would have had its chance.
        ASSERT_TRUE(eventually([&] { return launched > 0 && refreshed >= 3; }));
    }
    EXPECT_EQ(launched.load(), 1);
    EXPECT_EQ(checks_.load(), 1) << "checked again after the hand-over";
    EXPECT_TRUE(state.launched());
    EXPECT_FALSE(immediate.load());  // "isimm" 0
    // The downloaded build was started as the updater of this program.
    ASSERT_TRUE(eventually(
        [&] { return fs::exists(root_ / "started") && fs::file_size(root_ / "started") > 0; }));
    // The wait above asks for a non-empty file because the shell creates it before echo writes the
    // line.
    std::ifstream started(root_ / "started");
    std::string line;
    std::getline(started, line);
    // 66 is the version being replaced, not the 67 on offer; the program to replace comes last.
    EXPECT_EQ(line, "--replaces-version 66 -silentupdate " + (root_ / "kemo-client").string());
}

TEST_F(UpdateThreadTest, TheUpdaterIsStartedWithTheSettingsOfThisClient) {
    offer(67);
    std::atomic<int> launched{0};
    UpdateState state;
    UpdateThreadHooks hooks;
    hooks.logged_in = [] { return std::optional<QueryIdentity>(QueryIdentity{"demo", "北京"}); };
    hooks.launched = [&](bool) { ++launched; };
    UpdateThreadConfig c = config();
    // These go in front of the updater's own arguments, as the expected line below shows.
    c.launch_arguments = {"--config", "/etc/kemo/kemo.ini"};
    // Declared after the state and the counter, so it is destroyed before them while its hooks may
    // still use them.
    UpdateThread thread(c, hooks, state);
    ASSERT_TRUE(eventually([&] { return launched > 0; }));
    ASSERT_TRUE(eventually(
        [&] { return fs::exists(root_ / "started") && fs::file_size(root_ / "started") > 0; }));
    std::ifstream started(root_ / "started");
    std::string line;
    std::getline(started, line);
    EXPECT_EQ(line, "--config /etc/kemo/kemo.ini --replaces-version 66 -silentupdate " +
                        (root_ / "kemo-client").string());
}

TEST_F(UpdateThreadTest, ADefaultConfiguredBuildRefusesAManifestSignedWithTheTestKey) {
    offer(67);
    std::atomic<int> refreshed{0};
    UpdateState state;
    UpdateThreadHooks hooks;
    hooks.logged_in = [] { return std::optional<QueryIdentity>(QueryIdentity{"demo", "北京"}); };
    hooks.refresh_ads = [&] { ++refreshed; };
    hooks.launched = [](bool) { ADD_FAILURE() << "a manifest of the test key was trusted"; };
    UpdateThreadConfig c = config();
    // The manifest is still correctly signed and newer; the key is the one thing that differs from
    // the tests above.
    c.key = UpdateThreadConfig{}.key;  // what the build itself trusts
    {
        UpdateThread thread(c, hooks, state);
        // The refreshes go on despite the refused manifest, which gives the thread several rounds
        // to do wrong.
        ASSERT_TRUE(eventually([&] { return refreshed >= 3; }));
    }
    EXPECT_FALSE(state.launched());
    // The refusal comes before the download, so not even the file is there.
    EXPECT_FALSE(fs::exists(update_download_target(root_)));
    EXPECT_FALSE(fs::exists(root_ / "started"));
}

// A signed manifest against the version of the running client: only a higher code is
// installed.
struct VersionCase {
    const char* name;
    // The code in the signed manifest.
    int offered;
    // Replaces the default running_version_code in the configuration.
    int running;
    bool installed;
};

// The base fixture is already a ::testing::Test, so just the parameter interface is added;
// TestWithParam would bring in a second Test base.
class UpdateThreadVersions : public UpdateThreadTest,
                             public ::testing::WithParamInterface<VersionCase> {};

TEST_P(UpdateThreadVersions, OnlyAHigherVersionIsHandedToTheUpdater) {
    const VersionCase& v = GetParam();
    offer(v.offered);
    std::atomic<int> launched{0}, refreshed{0};
    UpdateState state;
    UpdateThreadHooks hooks;
    hooks.logged_in = [] { return std::optional<QueryIdentity>(QueryIdentity{"demo", "北京"}); };
    hooks.refresh_ads = [&] { ++refreshed; };
    hooks.launched = [&](bool) { ++launched; };
    UpdateThreadConfig c = config();
    c.running_version_code = v.running;
    {
        UpdateThread thread(c, hooks, state);
        // A second refresh means that a first round has passed, and with it the time for a launch.
        ASSERT_TRUE(eventually([&] { return refreshed >= 2 && checks_ >= 1; }));
    }
    EXPECT_EQ(launched.load(), v.installed ? 1 : 0);
    EXPECT_EQ(state.launched(), v.installed);
    // A version that is not higher is not even downloaded.
    EXPECT_EQ(fs::exists(update_download_target(root_)), v.installed);
}

// The comparison is with the running version, not with the build: 67 is above the build's 66, yet
// it is not installed over a running 67 or 68.
INSTANTIATE_TEST_SUITE_P(Cases, UpdateThreadVersions,
                         ::testing::Values(VersionCase{"higher", 67, 66, true},
                                           VersionCase{"same_as_build", 66, 66, false},
                                           VersionCase{"older_than_build", 65, 66, false},
                                           VersionCase{"same_as_running", 67, 67, false},
                                           VersionCase{"older_than_running", 67, 68, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateThreadTest, AnUpdaterThatEndedIsStartedAgainOrTheUpdateIsForgotten) {
    // The "updater" records its arguments and ends at once, as one that failed would.
    offer(67);
    UpdateState state;
    UpdateThreadHooks hooks;
    hooks.logged_in = [] { return std::optional<QueryIdentity>(QueryIdentity{"demo", "北京"}); };
    UpdateThreadConfig c = config();
    // Keeps a second round out of this test, so that a new start can come just from
    // keep_updater_waiting().
    c.period = 10min;
    UpdateThread thread(c, hooks, state);
    // The updater may write its file before the thread has recorded the launch.
    ASSERT_TRUE(eventually([&] { return fs::exists(root_ / "started") && state.launched(); }));
    // With the first record gone, a new one proves a second start.
    fs::remove(root_ / "started");
    // It has ended: asked whether it waits, the state starts it again, with the same
    // arguments.
    ASSERT_TRUE(eventually([&] {
        // Asked on each poll, because the first script may still be running when the question
        // first comes; the answer must stay true throughout.
        EXPECT_TRUE(state.keep_updater_waiting());
        return fs::exists(root_ / "started") && fs::file_size(root_ / "started") > 0;
    }));
    std::ifstream started(root_ / "started");
    std::string line;
    std::getline(started, line);
    EXPECT_EQ(line, "--replaces-version 66 -silentupdate " + (root_ / "kemo-client").string());
    // Without its file it cannot be started again: no update waits any more.
    fs::remove(update_download_target(root_));
    // Polled, since a script started just before may not have ended yet.
    ASSERT_TRUE(eventually([&] { return !state.keep_updater_waiting(); }));
    // The failed restart also clears the launched state.
    EXPECT_FALSE(state.launched());
}

TEST_F(UpdateThreadTest, ALoginNudgesTheWaitingThreadInsteadOfAPoll) {
    offer(66);
    std::atomic<int> asked{0};
    std::atomic<bool> logged_in{false};
    UpdateState state;
    UpdateThreadHooks hooks;
    hooks.logged_in = [&]() -> std::optional<QueryIdentity> {
        ++asked;
        if (!logged_in) return std::nullopt;
        return QueryIdentity{"demo", "北京"};
    };
    UpdateThreadConfig c = config();
    c.login_poll = 10min;  // only a nudge can end this wait before the test's end
    UpdateThread thread(c, hooks, state);
    // The count rises inside the hook, perhaps before the thread waits again, so a nudge that
    // arrives early must not be lost.
    ASSERT_TRUE(eventually([&] { return asked >= 1; }));
    thread.nudge();  // nothing changed: it looks once more and waits again
    ASSERT_TRUE(eventually([&] { return asked >= 2; }));
    EXPECT_EQ(checks_.load(), 0);
    // Set before the nudge, so the look it causes already finds the login.
    logged_in = true;
    thread.nudge();
    ASSERT_TRUE(eventually([&] { return checks_ >= 1; }));
    // One question at the start and one for each of the two nudges.
    EXPECT_GE(asked.load(), 3);
}

TEST_F(UpdateThreadTest, StopsAtOnceWhileWaitingForTheLogin) {
    UpdateState state;
    UpdateThreadHooks hooks;
    hooks.logged_in = [] { return std::optional<QueryIdentity>(); };
    UpdateThreadConfig c = config();
    c.login_poll = 10min;  // only the stop request can end this wait
    UpdateThread thread(c, hooks, state);
    thread.stop();
    // Read without polling: stop() has to return after the thread has ended, not just ask it to.
    EXPECT_FALSE(state.thread_running());
    EXPECT_EQ(checks_.load(), 0);
}

}  // namespace
}  // namespace kemo
