// A whole update against the reference server: it publishes this build of kemo-client as
// a signed new version; the update thread fetches the manifest, downloads and verifies the
// file and starts it as the updater; the updater waits for the running client, replaces a
// copy of the program in a temporary folder and starts it again only when asked to.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

#include "dev_server.h"
#include "platform/restart_marker.h"
#include "platform/shared_process_id.h"
#include "platform/user_folders.h"
#include "server_options.h"
#include "test_update_key.h"
#include "update/build_info.h"
#include "update/program_launch.h"
#include "update/update_download.h"
#include "update/update_thread.h"
#include "update/updater.h"
#include "update_publisher.h"

namespace kemo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = 90s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Whether a process runs the program at `path`.
bool program_running(const fs::path& path) {
    bool found = false;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::error_code ec;
        const fs::path exe = fs::read_symlink(entry.path() / "exe", ec);
        if (!ec && (exe == path || exe.string() == path.string() + " (deleted)")) found = true;
    }
    return found;
}

class UpdateFlow : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kemo-update-flow-XXXXXX";
        root_ = ::mkdtemp(pattern);
        // The updater and the restarted client are processes of their own: they find the
        // data folder, the lock and the shared memory through the environment.
        ::setenv("HOME", root_.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // A restarted client closes its login window as soon as it shows and ends.
        ::setenv("KEMO_MEASURE_STARTUP", "1", 1);
        ::unsetenv("KEMO_CONFIG");
        for (const char* sub : {"data/KemoClient", "config", "run", "prog", "running", "Desktop"})
            fs::create_directories(root_ / sub);
        fs::permissions(root_ / "run", fs::perms::owner_all);
    }
    void TearDown() override {
        if (standin_ > 0) {
            ::kill(standin_, SIGKILL);
            ::waitpid(standin_, nullptr, 0);
        }
        SharedProcessId::remove(client_shared_memory_name());
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path root_;
    pid_t standin_ = -1;
};

TEST_P(UpdateFlow, SignedNewVersionReplacesTheProgramAndRestartsItWhenMarked) {
    const bool marker = GetParam();

    // The installed program: this build with a few bytes more, so that the replacement
    // shows. Its copy in the download becomes the "new version".
    const fs::path target = root_ / "prog" / "kemo-client";
    const std::string built = read_file(KEMO_CLIENT_PROGRAM);
    ASSERT_FALSE(built.empty());
    {
        std::ofstream out(target, std::ios::binary);
        out << built << "old build";
    }
    fs::permissions(target, fs::perms::owner_all);

    ServerOptions options;
    options.sotp_port = 0;
    options.probe_port = 0;
    options.http_port = 0;
    options.history = 0;
    options.update_dir = (root_ / "updates").string();
    DevServer server(options);
    server.start();
    const std::string base = "http://127.0.0.1:" + std::to_string(server.http_port());
    publish_update(
        {KEMO_CLIENT_PROGRAM, root_ / "updates", test::test_update_key_file(), 67, "", 1, base});

    // The running client: a stand-in under the client's name whose id is published
    // where the updater looks for it.
    fs::copy_file("/bin/sleep", root_ / "running" / "kemo-client");
    standin_ = launch_program(root_ / "running" / "kemo-client", {"600"});
    ASSERT_GT(standin_, 0);
    SharedProcessId shared;
    ASSERT_EQ(shared.publish(client_shared_memory_name(), std::uint32_t(standin_)),
              SharedProcessId::Outcome::Published);
    if (marker) {
        ASSERT_TRUE(write_restart_marker(client_data_folder()));
    }

    UpdateState state;
    std::mutex mutex;
    std::condition_variable cv;
    bool launched = false;
    bool immediate = false;
    // The deployment's settings file, which the updater and the restarted client get too.
    const fs::path settings = root_ / "config" / "kemo.ini";
    std::ofstream(settings) << "[web]\nhost = 127.0.0.1\n";
    UpdateThreadConfig config;
    config.key = test::test_update_key();
    // The "new version" is this very build: the running client counts as an older one.
    config.running_version_code = kVersionCode - 1;
    config.launch_arguments = {"--config", settings.string()};
    config.web_base = base;
    config.download_target = update_download_target(application_data_folder());
    config.program = target;
    UpdateThreadHooks hooks;
    hooks.logged_in = [] { return std::optional<QueryIdentity>(QueryIdentity{"demo", "北京"}); };
    hooks.launched = [&](bool now) {
        std::lock_guard lock(mutex);
        launched = true;
        immediate = now;
        cv.notify_all();
    };
    {
        UpdateThread thread(config, hooks, state);
        std::unique_lock lock(mutex);
        ASSERT_TRUE(cv.wait_for(lock, 90s, [&] { return launched; }));
    }
    EXPECT_TRUE(state.launched());
    EXPECT_TRUE(immediate);
    EXPECT_EQ(read_file(config.download_target), built) << "the verified file is in the download";

    // The updater waits for the client; only its end lets the replacement happen.
    EXPECT_EQ(read_file(target), built + "old build");
    ::kill(standin_, SIGTERM);
    ::waitpid(standin_, nullptr, 0);
    standin_ = -1;

    // The updater's last step removes its own downloaded file.
    ASSERT_TRUE(eventually([&] { return !fs::exists(config.download_target); }));
    EXPECT_EQ(read_file(target), built);
    EXPECT_FALSE(fs::exists(restart_marker_path(client_data_folder())));
    const fs::path previous = previous_program_path(target);
    if (marker) {
        // The restarted program removes the previous one as it starts, then opens its
        // database and ends on its own (its login window closes at once).
        EXPECT_TRUE(eventually([&] { return !fs::exists(previous); }));
        EXPECT_TRUE(eventually([&] { return !program_running(target); }));
    } else {
        EXPECT_FALSE(program_running(target));
        EXPECT_EQ(read_file(previous), built + "old build");
    }
    server.stop();
}

INSTANTIATE_TEST_SUITE_P(Marker, UpdateFlow, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "marker" : "no_marker"; });

}  // namespace
}  // namespace kemo
