// The telephone assistant's meeting point: its memory and semaphore per user, the number
// handed over, and where its program is found.

#include "platform/phone_assistant.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <semaphore.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "foreign_ipc.h"
#include "platform/user_registry.h"

namespace kemo {
namespace {

std::string unique_user() { return "t" + std::to_string(::getpid()); }

TEST(PhoneAssistant, NamesCarryTheOperatingSystemUser) {
    const std::string uid = std::to_string(::getuid());
    PhoneAssistant mine;
    EXPECT_EQ(mine.memory_name(), "/KEMOPHONE_PROCESSHANDLE_361920." + uid);
    EXPECT_EQ(mine.event_name(), "/KEMOPHONE_PROCESSHANDLE_EVENT_361920." + uid);
    // The exchange account reaches the assistant on its command line instead.
    EXPECT_EQ(PhoneAssistant::arguments(1001), std::vector<std::string>{"--account-id=1001"});
}

TEST(PhoneAssistant, ObjectsAreMadePrivateWhateverTheUmask) {
    PhoneAssistant assistant(unique_user() + "m");
    assistant.remove();
    const mode_t old_mask = ::umask(0277);  // would leave the owner without write access
    const bool created = assistant.create();
    ::umask(old_mask);
    ASSERT_TRUE(created);
    const auto memory = testing::file_facts(testing::memory_file(assistant.memory_name()));
    const auto event = testing::file_facts(testing::semaphore_file(assistant.event_name()));
    EXPECT_EQ(memory.mode, 0600u);
    EXPECT_EQ(memory.size, off_t(PhoneAssistant::kMemorySize));
    EXPECT_EQ(event.mode, 0600u);
    EXPECT_TRUE(assistant.dial("110"));
    EXPECT_EQ(assistant.read_number(), "110");
    assistant.remove();
}

// Another account's objects under the assistant's names: the client neither crashes nor
// hands them a number, and the assistant's side does not take them over.
struct ForeignObjectCase {
    bool memory;  // the memory is foreign; otherwise the semaphore
    testing::Foreign kind;
};

class PhoneAssistantForeign : public ::testing::TestWithParam<ForeignObjectCase> {};

TEST_P(PhoneAssistantForeign, IsNeitherUsedNorTakenOver) {
    const auto [memory, kind] = GetParam();
    if (!testing::can_plant(kind)) GTEST_SKIP() << "giving an object away needs root";
    PhoneAssistant assistant(unique_user() + "f");
    assistant.remove();
    if (memory) {
        ASSERT_TRUE(testing::plant_foreign_memory(assistant.memory_name(),
                                                  PhoneAssistant::kMemorySize, kind));
        const std::string before =
            testing::file_bytes(testing::memory_file(assistant.memory_name()));
        sem_t* event = ::sem_open(assistant.event_name().c_str(), O_CREAT | O_EXCL, 0600, 0u);
        ASSERT_NE(event, SEM_FAILED);
        ::sem_close(event);
        EXPECT_FALSE(assistant.running());
        EXPECT_FALSE(assistant.dial("057186001001"));
        EXPECT_EQ(testing::file_bytes(testing::memory_file(assistant.memory_name())), before);
        EXPECT_FALSE(assistant.take_wakeup());
    } else {
        ASSERT_TRUE(assistant.create());
        ASSERT_TRUE(testing::plant_foreign_semaphore(assistant.event_name(), kind));
        EXPECT_TRUE(assistant.running());
        EXPECT_FALSE(assistant.dial("057186001001"));
        EXPECT_EQ(assistant.read_number(), "");  // nothing written for a foreign event
    }
    // The assistant's side: another user's object keeps it from starting; an object of
    // this user's that is misshapen or open to all is replaced by a private one.
    const bool created = assistant.create();
    if (kind == testing::Foreign::OtherOwner) {
        EXPECT_FALSE(created);
        const std::string file = memory ? testing::memory_file(assistant.memory_name())
                                        : testing::semaphore_file(assistant.event_name());
        EXPECT_EQ(testing::file_facts(file).owner, testing::kOtherUser);
    } else {
        ASSERT_TRUE(created);
        EXPECT_EQ(testing::file_facts(testing::memory_file(assistant.memory_name())).mode, 0600u);
        EXPECT_EQ(testing::file_facts(testing::semaphore_file(assistant.event_name())).mode, 0600u);
        EXPECT_TRUE(assistant.dial("110"));
        EXPECT_EQ(assistant.read_number(), "110");
        EXPECT_TRUE(assistant.take_wakeup());
    }
    assistant.remove();
}

INSTANTIATE_TEST_SUITE_P(Objects, PhoneAssistantForeign,
                         ::testing::Values(ForeignObjectCase{true, testing::Foreign::Empty},
                                           ForeignObjectCase{true, testing::Foreign::OpenToAll},
                                           ForeignObjectCase{true, testing::Foreign::OtherOwner},
                                           ForeignObjectCase{false, testing::Foreign::Empty},
                                           ForeignObjectCase{false, testing::Foreign::OpenToAll},
                                           ForeignObjectCase{false, testing::Foreign::OtherOwner}),
                         [](const ::testing::TestParamInfo<ForeignObjectCase>& info) {
                             return (info.param.memory ? "Memory" : "Semaphore") +
                                    testing::case_name(info.param.kind);
                         });

TEST(PhoneAssistant, DialsOnlyWhileTheAssistantRuns) {
    PhoneAssistant assistant(unique_user());
    assistant.remove();
    EXPECT_FALSE(assistant.running());
    EXPECT_FALSE(assistant.dial("057186001001"));
    ASSERT_TRUE(assistant.create());
    EXPECT_TRUE(assistant.running());
    // Another user's assistant is not this one.
    EXPECT_FALSE(PhoneAssistant(unique_user() + "x").running());
    EXPECT_TRUE(assistant.dial("057186001001"));
    EXPECT_EQ(assistant.read_number(), "057186001001");
    EXPECT_TRUE(assistant.take_wakeup());
    EXPECT_FALSE(assistant.take_wakeup());
    // A shorter number replaces the longer one whole (it is zero-terminated).
    EXPECT_TRUE(assistant.dial("110"));
    EXPECT_EQ(assistant.read_number(), "110");
    // A number that does not fit is refused and leaves the memory as it was.
    EXPECT_FALSE(assistant.dial(std::string(PhoneAssistant::kMemorySize, '1')));
    EXPECT_EQ(assistant.read_number(), "110");
    assistant.remove();
    EXPECT_FALSE(assistant.running());
}

TEST(PhoneAssistant, ProgramInTheDataFolderFirstThenTheRegistryFolder) {
    namespace fs = std::filesystem;
    const fs::path base = fs::temp_directory_path() / ("kemo_phone_" + unique_user());
    fs::remove_all(base);
    fs::create_directories(base / "data");
    fs::create_directories(base / "installed");
    UserRegistry registry(base / "registry.ini");
    EXPECT_FALSE(PhoneAssistant::find_program(base / "data", registry));
    auto make_program = [](const fs::path& p) {
        std::ofstream(p) << "#!/bin/sh\n";
        fs::permissions(p, fs::perms::owner_all);
    };
    make_program(base / "installed" / "KemoPhone");
    EXPECT_FALSE(PhoneAssistant::find_program(base / "data", registry));
    ASSERT_TRUE(registry.set_value("Software\\KemoPhone", "Path", (base / "installed").string()));
    EXPECT_EQ(PhoneAssistant::find_program(base / "data", registry),
              base / "installed" / "KemoPhone");
    make_program(base / "data" / "KemoPhone");
    EXPECT_EQ(PhoneAssistant::find_program(base / "data", registry), base / "data" / "KemoPhone");
    // A file that cannot be run is no program.
    fs::permissions(base / "data" / "KemoPhone", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(PhoneAssistant::find_program(base / "data", registry),
              base / "installed" / "KemoPhone");
    fs::remove_all(base);
}

}  // namespace
}  // namespace kemo
