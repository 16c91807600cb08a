// The telephone assistant's meeting point: its memory and semaphore per user, the number
// handed over, and where its program is found.

#include "platform/phone_assistant.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/user_registry.h"

namespace kemo {
namespace {

std::string unique_user() { return "t" + std::to_string(::getpid()); }

TEST(PhoneAssistant, NamesCarryTheUserId) {
    PhoneAssistant a("1001");
    EXPECT_EQ(a.memory_name(), "/KEMOPHONE_PROCESSHANDLE_361920.1001");
    EXPECT_EQ(a.event_name(), "/KEMOPHONE_PROCESSHANDLE_EVENT_361920.1001");
}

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
