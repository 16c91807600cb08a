// Updater mode: waiting for the client, the atomic replacement, the restart marker, and
// what is left behind when the replacement fails.
#include "update/updater.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/restart_marker.h"
#include "update/program_launch.h"
#include "update/update_download.h"

namespace kemo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_script(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
    fs::permissions(path, fs::perms::owner_all);
}

// A program folder with the client ("kemo-client", a script that leaves a file named
// after its version when it runs) and the downloaded new build in the data folder.
class UpdaterFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kemo-updater-XXXXXX";
        root_ = ::mkdtemp(pattern);
        fs::create_directories(root_ / "prog");
        fs::create_directories(root_ / "data" / "KemoClient");
        old_text_ = "#!/bin/sh\ntouch '" + (root_ / "ran-old").string() + "'\n";
        new_text_ = "#!/bin/sh\ntouch '" + (root_ / "ran-new").string() + "'\n";
        write_script(target(), old_text_);
        write_script(download(), new_text_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    fs::path target() const { return root_ / "prog" / "kemo-client"; }
    fs::path download() const { return update_download_target(root_ / "data"); }
    fs::path data_folder() const { return root_ / "data" / "KemoClient"; }
    UpdaterJob job() const {
        UpdaterJob j;
        j.self = download();
        j.target = target();
        j.data_folder = data_folder();
        j.download_target = download();
        j.settle = 0ms;
        j.own_version_code = 67;
        j.client_version_code = 66;
        return j;
    }
    // Waits for the restarted program and says whether it left `file`.
    bool restarted_and_left(pid_t pid, const char* file) {
        if (pid <= 0) return false;
        int status = 0;
        ::waitpid(pid, &status, 0);
        return fs::exists(root_ / file);
    }

    fs::path root_;
    std::string old_text_, new_text_;
};

struct ReplaceCase {
    const char* name;
    bool marker;
    bool replacement_fails;
    UpdaterOutcome outcome;
    const char* runs;  // the file the restarted program leaves; nullptr: no restart
};

class UpdaterTable : public UpdaterFixture, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(UpdaterTable, ReplacesAtomicallyAndRestartsOnlyWhenAsked) {
    const ReplaceCase& c = GetParam();
    if (c.marker) {
        ASSERT_TRUE(write_restart_marker(data_folder()));
    }
    // A folder where the new file would be written makes the write fail.
    if (c.replacement_fails) fs::create_directories(target().string() + ".part");

    const UpdaterResult result = run_updater(job());
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(read_file(target()), c.replacement_fails ? old_text_ : new_text_);
    // The old program stays beside the new one until the new one has started once.
    EXPECT_EQ(fs::exists(previous_program_path(target())), !c.replacement_fails);
    if (!c.replacement_fails) {
        EXPECT_EQ(read_file(previous_program_path(target())), old_text_);
    }
    EXPECT_FALSE(fs::exists(restart_marker_path(data_folder())));
    EXPECT_FALSE(fs::exists(download())) << "the downloaded updater removes itself";
    if (c.runs != nullptr) {
        EXPECT_TRUE(restarted_and_left(result.restarted, c.runs));
    } else {
        EXPECT_EQ(result.restarted, -1);
    }
    EXPECT_EQ(fs::exists(root_ / "ran-old") || fs::exists(root_ / "ran-new"), c.runs != nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdaterTable,
    ::testing::Values(
        ReplaceCase{"marker", true, false, UpdaterOutcome::kReplaced, "ran-new"},
        ReplaceCase{"no_marker", false, false, UpdaterOutcome::kReplaced, nullptr},
        ReplaceCase{"failure_with_marker", true, true, UpdaterOutcome::kKeptOld, "ran-old"},
        ReplaceCase{"failure_without_marker", false, true, UpdaterOutcome::kKeptOld, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdaterFixture, MissingTargetIsLeftAloneAndAProgramOutsideTheDownloadStays) {
    UpdaterJob j = job();
    j.target = root_ / "prog" / "absent";
    j.self = root_ / "prog" / "kemo-client";  // e.g. the installed program started by hand
    EXPECT_EQ(run_updater(j).outcome, UpdaterOutcome::kNoTarget);
    EXPECT_TRUE(fs::exists(j.self));
    EXPECT_FALSE(fs::exists(j.target));
}

// A stand-in for the running client: a long sleep under the client's program name.
pid_t start_standin(const fs::path& folder) {
    fs::create_directories(folder);
    const fs::path program = folder / "kemo-client";
    fs::copy_file("/bin/sleep", program, fs::copy_options::overwrite_existing);
    fs::permissions(program, fs::perms::owner_all);
    return launch_program(program, {"600"});
}

// Until the stand-in runs its program (the spawn has exec'd).
void wait_for_exec(pid_t pid) {
    for (int i = 0; i < 2000; ++i) {
        std::error_code ec;
        const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
        if (!ec && exe.filename() == "kemo-client") return;
        std::this_thread::sleep_for(10ms);
    }
}

TEST_F(UpdaterFixture, WaitsForTheRunningClientBeforeReplacing) {
    const pid_t client = start_standin(root_ / "running");
    ASSERT_GT(client, 0);
    // The stand-in has exec'd once /proc shows its program.
    wait_for_exec(client);
    UpdaterJob j = job();
    j.client_pid = std::uint32_t(client);
    auto done = std::async(std::launch::async, [j] { return run_updater(j); });
    EXPECT_EQ(done.wait_for(300ms), std::future_status::timeout);
    EXPECT_EQ(read_file(target()), old_text_) << "replaced while the client still ran";
    ::kill(client, SIGTERM);
    ::waitpid(client, nullptr, 0);
    ASSERT_EQ(done.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(done.get().outcome, UpdaterOutcome::kReplaced);
    EXPECT_EQ(read_file(target()), new_text_);
}

TEST_F(UpdaterFixture, AClientThatIsItsChildIsReapedOnceEnded) {
    const pid_t client = start_standin(root_ / "running");
    ASSERT_GT(client, 0);
    wait_for_exec(client);
    UpdaterJob j = job();
    j.client_pid = std::uint32_t(client);
    auto done = std::async(std::launch::async, [j] { return run_updater(j); });
    EXPECT_EQ(done.wait_for(300ms), std::future_status::timeout);
    // Ended but not reaped by anybody else: the updater's wait ends and it reaps it.
    ::kill(client, SIGTERM);
    ASSERT_EQ(done.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(done.get().outcome, UpdaterOutcome::kReplaced);
    errno = 0;
    EXPECT_EQ(::waitpid(client, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// The updater's build against the client's: only a newer build replaces the client.
struct VersionCase {
    const char* name;
    int own;
    std::optional<int> client;
    UpdaterOutcome outcome;
};

class UpdaterVersions : public UpdaterFixture, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(UpdaterVersions, OnlyANewerBuildReplacesTheClient) {
    const VersionCase& v = GetParam();
    ASSERT_TRUE(write_restart_marker(data_folder()));
    UpdaterJob j = job();
    j.own_version_code = v.own;
    j.client_version_code = v.client;
    const UpdaterResult result = run_updater(j);
    EXPECT_EQ(result.outcome, v.outcome);
    const bool replaced = v.outcome == UpdaterOutcome::kReplaced;
    EXPECT_EQ(read_file(target()), replaced ? new_text_ : old_text_);
    EXPECT_FALSE(fs::exists(download())) << "the downloaded updater removes itself";
    if (replaced) {
        EXPECT_TRUE(restarted_and_left(result.restarted, "ran-new"));
    } else {
        EXPECT_EQ(result.restarted, -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdaterVersions,
                         ::testing::Values(VersionCase{"newer", 67, 66, UpdaterOutcome::kReplaced},
                                           VersionCase{"same", 66, 66, UpdaterOutcome::kNotNewer},
                                           VersionCase{"older", 65, 66, UpdaterOutcome::kNotNewer},
                                           VersionCase{"client_unknown", 67, std::nullopt,
                                                       UpdaterOutcome::kNotNewer}),
                         [](const auto& info) { return std::string(info.param.name); });

// The restart after the update starts the client with the settings it was started with.
struct RestartCase {
    const char* name;
    std::vector<std::string> recorded;  // in the marker
    std::vector<std::string> own;       // the updater's own settings
    const char* arguments;              // what the restarted client got
};

class UpdaterRestart : public UpdaterFixture, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(UpdaterRestart, CarriesTheSettingsFile) {
    const RestartCase& c = GetParam();
    write_script(download(), "#!/bin/sh\necho \"$@\" > '" + (root_ / "arguments").string() + "'\n");
    ASSERT_TRUE(write_restart_marker(data_folder(), c.recorded));
    UpdaterJob j = job();
    j.restart_arguments = c.own;
    const UpdaterResult result = run_updater(j);
    ASSERT_EQ(result.outcome, UpdaterOutcome::kReplaced);
    ASSERT_GT(result.restarted, 0);
    ::waitpid(result.restarted, nullptr, 0);
    std::ifstream in(root_ / "arguments");
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, c.arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdaterRestart,
    ::testing::Values(
        RestartCase{"recorded", {"--config", "/etc/kemo/a.ini"}, {}, "--config /etc/kemo/a.ini"},
        RestartCase{"recorded_wins",
                    {"--config", "/etc/kemo/a.ini"},
                    {"--config", "/etc/kemo/b.ini"},
                    "--config /etc/kemo/a.ini"},
        RestartCase{"own", {}, {"--config", "/etc/kemo/b.ini"}, "--config /etc/kemo/b.ini"},
        RestartCase{"only_settings_are_taken", {"--evil", "x"}, {}, ""},
        RestartCase{"none", {}, {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdaterFixture, AStaleIdOfAnotherProgramIsNotWaitedFor) {
    UpdaterJob j = job();
    j.client_pid = std::uint32_t(::getpid());  // this test, not a client
    EXPECT_EQ(run_updater(j).outcome, UpdaterOutcome::kReplaced);
}

}  // namespace
}  // namespace kemo
