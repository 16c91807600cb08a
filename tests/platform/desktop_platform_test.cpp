/*
 * Exercises the desktop platform layer against the real system: lock files, shared memory,
 * signals, child processes and environment variables. Tests that write files get a fresh folder
 * from the fixture, while shared memory names carry the process id so that parallel runs do not
 * collide. Forked children answer through their exit status or a pipe, or merely stay alive as a
 * target, and the parent reaps them with waitpid. Process-wide state such as the umask and the
 * environment is restored or cleared again, since later tests run in the same process.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "foreign_ipc.h"
#include "platform/command_line.h"
#include "platform/desktop_launcher.h"
#include "platform/launch_options.h"
#include "platform/process_control.h"
#include "platform/restart_marker.h"
#include "platform/shared_process_id.h"
#include "platform/single_instance.h"
#include "platform/user_folders.h"
#include "platform/user_registry.h"

namespace kemo {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder, deleted with its contents afterwards even when the test fails.
class TempFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
        // If it fails, the assertion keeps the test body from running with an empty folder path.
        char pattern[] = "/tmp/kemo_platform_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

TEST(CommandLine, OnlyALeadingSwitchSelectsUpdaterMode) {
    EXPECT_EQ(updater_target("-silentupdate /opt/kemo/kemo-client"), "/opt/kemo/kemo-client");
    // The switch alone still selects updater mode: the result holds an empty string, unlike the
    // missing result checked below.
    EXPECT_EQ(updater_target("-silentupdate"), "");
    EXPECT_FALSE(updater_target(" -silentupdate /opt/kemo"));
    EXPECT_FALSE(updater_target("--other -silentupdate /x"));
    EXPECT_FALSE(updater_target(""));
    // Joining drops the program name and adds no quotes. The path with a blank survives because
    // everything after the switch and its space is taken as one target.
    const char* argv[] = {"kemo-client", "-silentupdate", "/tmp/a b"};
    EXPECT_EQ(join_command_line(3, argv), "-silentupdate /tmp/a b");
    EXPECT_EQ(updater_target(join_command_line(3, argv)), "/tmp/a b");
}

TEST_F(TempFolder, SingleInstanceLockIsExclusiveUntilItsHolderEnds) {
    SingleInstanceLock first(folder, "Global.KemoClientMutex_361920");
    ASSERT_TRUE(first.try_lock());
    // Another process cannot take it while we hold it...
    pid_t child = fork();
    if (child == 0) {
        SingleInstanceLock second(folder, "Global.KemoClientMutex_361920");
        // Exit status 0 means the lock was refused. _exit skips destructors and exit handlers, so
        // the child does not run the cleanup it copied from the parent.
        _exit(second.try_lock() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::exists(folder / "Global.KemoClientMutex_361920.lock"));
}

TEST_F(TempFolder, SingleInstanceLockIsReleasedWhenTheHolderDies) {
    // The holder reports over this pipe once it has tried the lock. Without that the parent could
    // try first and win.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    if (holder == 0) {
        SingleInstanceLock lock(folder, "m");
        char ok = lock.try_lock() ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        pause();
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    SingleInstanceLock mine(folder, "m");
    EXPECT_FALSE(mine.try_lock());
    // SIGKILL cannot be caught, so no destructor runs in the holder and the release has to come
    // from the kernel. Waiting for the process first matters, because kill may return before it is
    // gone.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    // The same object is tried again, so a refused attempt must leave it usable.
    EXPECT_TRUE(mine.try_lock());
    close(ready[0]);
    close(ready[1]);
}

TEST(SharedProcessIdTest, PublishesAndReadsTheProcessId) {
    const std::string name = "KEMOCLIENT_TEST_" + std::to_string(getpid());
    // Zero is the answer for a name nobody has published.
    EXPECT_EQ(SharedProcessId::read(name), 0u);
    {
        SharedProcessId shared;
        ASSERT_EQ(shared.publish(name, 4242), SharedProcessId::Outcome::Published);
        EXPECT_EQ(SharedProcessId::read(name), 4242u);
        SharedProcessId again;  // a second client takes it over
        ASSERT_EQ(again.publish(name, 5151), SharedProcessId::Outcome::Published);
        EXPECT_EQ(SharedProcessId::read(name), 5151u);
    }
    EXPECT_EQ(SharedProcessId::read(name), 5151u);  // it outlives the writer, for the updater
    // POSIX shared memory lasts until it is unlinked, so the test has to remove it itself.
    SharedProcessId::remove(name);
    EXPECT_EQ(SharedProcessId::read(name), 0u);
}

// Another account's memory under the client's name: reading it never maps past its end
// (an empty one would end the process) and yields no process id; publishing leaves another
// user's object alone, and replaces one of this user's that is misshapen or open to all.
class SharedProcessIdForeign : public ::testing::TestWithParam<testing::Foreign> {};

TEST_P(SharedProcessIdForeign, IsNotTrusted) {
    const testing::Foreign kind = GetParam();
    // Skips before anything is planted, as only root can change an object's owner.
    if (!testing::can_plant(kind)) GTEST_SKIP() << "giving an object away needs root";
    const std::string name = "KEMOCLIENT_TEST_F" + std::to_string(getpid());
    const std::string file = testing::memory_file("/" + name);
    // 'F' bytes: a process id of 0x46464646 if it were believed.
    ASSERT_TRUE(testing::plant_foreign_memory("/" + name, SharedProcessId::kSize, kind));
    EXPECT_EQ(SharedProcessId::read(name), 0u);
    {
        SharedProcessId shared;
        const auto outcome = shared.publish(name, 4242);
        // This case runs as root, whom file permissions do not hold back, so the refusal must come
        // from checking the owner. Both owner and bytes must be unchanged afterwards.
        if (kind == testing::Foreign::OtherOwner) {
            EXPECT_EQ(outcome, SharedProcessId::Outcome::Foreign);
            EXPECT_EQ(testing::file_facts(file).owner, testing::kOtherUser);
            EXPECT_EQ(testing::file_bytes(file), std::string(SharedProcessId::kSize, 'F'));
        } else {
            EXPECT_EQ(outcome, SharedProcessId::Outcome::Published);
            // For OpenToAll the mode must have gone from 0666 to 0600; for Empty the size must
            // have grown from 0 to kSize.
            const auto facts = testing::file_facts(file);
            EXPECT_EQ(facts.mode, 0600u);
            EXPECT_EQ(facts.size, off_t(SharedProcessId::kSize));
            EXPECT_EQ(SharedProcessId::read(name), 4242u);
        }
    }
    SharedProcessId::remove(name);
}

// Test names may not contain blanks, hence case_name and not the descriptive to_string texts.
INSTANTIATE_TEST_SUITE_P(Kinds, SharedProcessIdForeign,
                         ::testing::Values(testing::Foreign::Empty, testing::Foreign::OpenToAll,
                                           testing::Foreign::OtherOwner),
                         [](const ::testing::TestParamInfo<testing::Foreign>& info) {
                             return testing::case_name(info.param);
                         });

TEST(SharedProcessIdTest, IsCreatedPrivateWhateverTheUmask) {
    const std::string name = "KEMOCLIENT_TEST_U" + std::to_string(getpid());
    // Clears any leftover, so that publish has to create the object under the umask set next.
    SharedProcessId::remove(name);
    // This mask strips the owner's write bit too: a plain creation with 0600 would end up as 0400,
    // so publish has to set the mode explicitly.
    const mode_t old_mask = ::umask(0277);
    {
        SharedProcessId shared;
        // A non-fatal check, so that a failure still reaches the line restoring the umask.
        EXPECT_EQ(shared.publish(name, 7), SharedProcessId::Outcome::Published);
    }
    ::umask(old_mask);
    EXPECT_EQ(testing::file_facts(testing::memory_file("/" + name)).mode, 0600u);
    EXPECT_EQ(SharedProcessId::read(name), 7u);
    SharedProcessId::remove(name);
}

TEST(ProcessControl, OnlyARunningProcessOfOurProgramCounts) {
    // The child is a copy of this test program, so its executable has our name without starting a
    // second binary.
    pid_t child = fork();
    if (child == 0) {
        pause();
        _exit(0);
    }
    const std::string our_name = program_path().filename().string();
    EXPECT_TRUE(is_own_program(static_cast<std::uint32_t>(child), our_name));
    EXPECT_FALSE(is_own_program(static_cast<std::uint32_t>(child), "kemo-client"));
    EXPECT_FALSE(
        is_own_program(static_cast<std::uint32_t>(getpid()), our_name));  // never ourselves
    // Zero is also what SharedProcessId::read returns when there is no id, so it must not match a
    // process.
    EXPECT_FALSE(is_own_program(0, our_name));
    EXPECT_FALSE(is_own_program(1, our_name));
    EXPECT_TRUE(end_process(static_cast<std::uint32_t>(child)));
    int status = 0;
    // Until it is reaped, a dead child keeps its process id as a zombie. WIFSIGNALED then shows
    // that a signal ended it and not its own _exit(0).
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_FALSE(is_own_program(static_cast<std::uint32_t>(child), our_name));  // gone
}

TEST_F(TempFolder, RegistryKeepsOtherValuesAndRefusesLineBreaks) {
    // The config folder does not exist yet: reading gives no value, and the first write has to
    // create it.
    UserRegistry registry(folder / "config" / "registry.ini");
    EXPECT_FALSE(registry.value("Software\\KemoClient", "Path"));
    ASSERT_TRUE(registry.set_value("Software\\KemoClient", "Path", "/opt/kemo/"));
    ASSERT_TRUE(registry.set_value("Software\\Other", "Folder", "/srv/其它"));
    ASSERT_TRUE(registry.set_value("Software\\KemoClient", "Path", "/usr/local/kemo/"));
    EXPECT_EQ(registry.value("Software\\KemoClient", "Path"), "/usr/local/kemo/");
    // Section and key names are matched without regard to case.
    EXPECT_EQ(registry.value("software\\kemoclient", "path"), "/usr/local/kemo/");
    EXPECT_EQ(registry.value("Software\\Other", "Folder"), "/srv/其它");
    // Written as it stands, this value would add a section and a key of its own to the file. It is
    // refused and the previous value stays.
    EXPECT_FALSE(registry.set_value("Software\\KemoClient", "Path", "/a\n[evil]\nx=y"));
    EXPECT_EQ(registry.value("Software\\KemoClient", "Path"), "/usr/local/kemo/");
}

TEST_F(TempFolder, DesktopLauncherPointsAtTheProgram) {
    const fs::path desktop = folder / "Desktop";
    const fs::path program = folder / "opt dir" / "kemo-client";
    EXPECT_FALSE(write_desktop_launcher(desktop, "Tarvo", program));  // no desktop folder
    fs::create_directories(desktop);
    ASSERT_TRUE(write_desktop_launcher(desktop, "Tarvo", program));
    std::ifstream in(desktop / "Tarvo.desktop");
    std::stringstream text;
    text << in.rdbuf();
    // The program's folder contains a blank, so the Exec path must be quoted; Path takes the rest
    // of its line and is not.
    EXPECT_NE(text.str().find("Exec=\"" + program.string() + "\"\n"), std::string::npos)
        << text.str();
    EXPECT_NE(text.str().find("Path=" + program.parent_path().string() + "\n"), std::string::npos);
    EXPECT_EQ(fs::status(desktop / "Tarvo.desktop").permissions() & fs::perms::owner_exec,
              fs::perms::owner_exec);
    // Run from the desktop folder itself: no launcher.
    fs::remove(desktop / "Tarvo.desktop");
    EXPECT_FALSE(write_desktop_launcher(desktop, "Tarvo", desktop / "kemo-client"));
    EXPECT_FALSE(fs::exists(desktop / "Tarvo.desktop"));
    // Two escapings apply in turn: Exec quoting puts a backslash before the dollar sign and the
    // double quote, then the string rule of desktop files doubles it. Each of the two characters
    // ends up behind two backslashes.
    EXPECT_EQ(desktop_exec_quote("/a$b\"c"), "\"/a\\\\$b\\\\\"c\"");
}

TEST_F(TempFolder, DesktopLauncherStartsTheClientWithItsSettingsFile) {
    const fs::path desktop = folder / "Desktop";
    fs::create_directories(desktop);
    const fs::path program = folder / "opt" / "kemo-client";
    // A percent sign starts a field code in Exec, so 100%.ini must be written as 100%%.ini. Each
    // argument is quoted separately.
    ASSERT_TRUE(write_desktop_launcher(desktop, "Tarvo", program,
                                       settings_arguments(fs::path("/etc/kemo/100%.ini"))));
    std::ifstream in(desktop / "Tarvo.desktop");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(
        text.str().find("Exec=\"" + program.string() + "\" \"--config\" \"/etc/kemo/100%%.ini\"\n"),
        std::string::npos)
        << text.str();
}

TEST(LaunchOptions, LeadingOptionsAreReadAndTheRestIsTheCommandLine) {
    const auto parse = [](std::vector<std::string> words) { return parse_launch_options(words); };
    LaunchOptions o = parse({"--config", "/k.ini", "-silentupdate", "/opt/kemo-client"});
    EXPECT_EQ(o.config, fs::path("/k.ini"));
    EXPECT_EQ(o.command_line, (std::vector<std::string>{"-silentupdate", "/opt/kemo-client"}));
    o = parse({"--config", "/k.ini", "--replaces-version", "66", "-silentupdate", "/t"});
    EXPECT_EQ(o.replaces_version, 66);
    EXPECT_EQ(o.command_line, (std::vector<std::string>{"-silentupdate", "/t"}));
    // A value that is not wholly a number leaves the option unread: parsing stops there and the
    // option itself begins the command line.
    o = parse({"--replaces-version", "6x", "-silentupdate", "/t"});
    EXPECT_FALSE(o.replaces_version.has_value());
    EXPECT_EQ(o.command_line.front(), "--replaces-version");
    o = parse({"-silentupdate", "--config", "/k.ini"});  // options come first only
    EXPECT_FALSE(o.config.has_value());
    // With no value after it, the option is likewise kept as an ordinary word.
    o = parse({"--config"});
    EXPECT_FALSE(o.config.has_value());
    EXPECT_EQ(o.command_line, (std::vector<std::string>{"--config"}));
}

TEST(LaunchOptions, TheSettingsFileOfTheRunIsMadeAbsolute) {
    ::unsetenv("KEMO_CONFIG");
    EXPECT_FALSE(effective_config_file(std::nullopt).has_value());
    EXPECT_TRUE(settings_arguments(effective_config_file(std::nullopt)).empty());
    // A relative path is resolved against the current folder, so the arguments still name the same
    // file for a process started elsewhere.
    EXPECT_EQ(settings_arguments(effective_config_file(fs::path("k.ini"))),
              (std::vector<std::string>{"--config", (fs::current_path() / "k.ini").string()}));
    ::setenv("KEMO_CONFIG", "/env/kemo.ini", 1);
    EXPECT_EQ(effective_config_file(std::nullopt), fs::path("/env/kemo.ini"));
    // A file given as an option wins over the environment variable.
    EXPECT_EQ(effective_config_file(fs::path("/opt.ini")), fs::path("/opt.ini"));
    ::unsetenv("KEMO_CONFIG");
}

TEST_F(TempFolder, RestartMarkerRecordsTheArgumentsOfTheRestart) {
    ASSERT_TRUE(write_restart_marker(folder, {"--config", "/etc/kemo/kemo.ini"}));
    std::ifstream in(restart_marker_path(folder));
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "lock");
    // The flag decides whether the marker is consumed: false leaves it for the next call, true
    // removes it, so the third call finds nothing.
    EXPECT_EQ(take_restart_marker(folder, false),
              (std::vector<std::string>{"--config", "/etc/kemo/kemo.ini"}));
    EXPECT_EQ(take_restart_marker(folder, true),
              (std::vector<std::string>{"--config", "/etc/kemo/kemo.ini"}));
    EXPECT_FALSE(take_restart_marker(folder, true).has_value());
    EXPECT_FALSE(write_restart_marker(folder, {"--config", "/a\n--evil"}));
    ASSERT_TRUE(write_restart_marker(folder));
    // A marker without arguments gives an empty list, which differs from the missing result when
    // there is no marker.
    EXPECT_EQ(take_restart_marker(folder, true), std::vector<std::string>{});
}

TEST_F(TempFolder, FoldersFollowTheXdgVariables) {
    const char* saved_data = getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer from getenv. The pointer is later used only
    // to tell whether the variable was set.
    const std::string saved = saved_data ? saved_data : "";
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    EXPECT_EQ(client_data_folder(), folder / "data" / "KemoClient");
    // The XDG rules say relative paths are to be ignored, so the default folder, ending in share,
    // is used.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(application_data_folder().filename(), "share");
    if (saved_data)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace kemo
