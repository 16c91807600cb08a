/*
 * Checks how paths are worked out from the program's folder: helper programs, shipped data and
 * whether a package manager owns the installation. Each test builds a small fake tree in the
 * temporary folder, so nothing depends on what is installed on the machine. Most checks look at
 * the answer before and after a file is created.
 */
#include "platform/install_layout.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/package_managed.h"

namespace kemo {
namespace {

namespace fs = std::filesystem;

class InstallTree : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("kemo-layout-" + std::to_string(::getpid()));
        // An earlier run with the same process id may have left a tree behind.
        fs::remove_all(root_);
        fs::create_directories(root_ / "usr/bin");
    }
    void TearDown() override { fs::remove_all(root_); }
    void touch(const fs::path& relative) {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << "x";
    }
    fs::path root_;
};

TEST_F(InstallTree, HelpersComeFromLibexecWhenInstalledElseBesideTheProgram) {
    const fs::path bin = root_ / "usr/bin";
    // The path beside the program is returned as the fallback even though no file exists there.
    EXPECT_EQ(helper_program(bin, "kemo-crash-reporter"), bin / "kemo-crash-reporter");
    touch("usr/libexec/kemo/kemo-crash-reporter");
    EXPECT_EQ(helper_program(bin, "kemo-crash-reporter"),
              root_ / "usr/libexec/kemo/kemo-crash-reporter");
}

TEST_F(InstallTree, ShippedFilesLiveInShareKemoBesideTheProgramFolder) {
    const fs::path bin = root_ / "usr/bin";
    EXPECT_EQ(shared_data_folder(bin), root_ / "usr/share/kemo");
    // A file that is not there gives an empty path, not the place where it was expected.
    EXPECT_TRUE(shipped_file(bin, "sounds/notify.wav").empty());
    touch("usr/share/kemo/sounds/notify.wav");
    EXPECT_EQ(shipped_file(bin, "sounds/notify.wav"), root_ / "usr/share/kemo/sounds/notify.wav");
}

TEST_F(InstallTree, OnlyAMarkedProgramUnderTheSystemPrefixBelongsToThePackageManager) {
    const fs::path prefix = root_ / "usr";
    touch("opt/bin/kemo-client");
    touch("opt/share/kemo/package-managed");
    struct Case {
        const char* program;
        bool marked;
        bool managed;
    };
    const Case cases[] = {
        {"usr/bin/kemo-client", false, false},  // installed by hand (no marker)
        {"usr/bin/kemo-client", true, true},    // the package
        {"opt/bin/kemo-client", true, false},   // marked, but outside the prefix
        {"usrx/bin/kemo-client", true, false},  // a name that only starts like it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // Starts each case unmarked, so that a marker from the previous one cannot decide it.
        fs::remove(root_ / "usr/share/kemo/package-managed");
        if (c.marked) {
            touch("usr/share/kemo/package-managed");
            // Here the marker is present, so only the prefix check can say no. It must compare
            // whole folder names, as usrx begins with the same text as usr.
            touch("usrx/share/kemo/package-managed");
        }
        EXPECT_EQ(package_managed_install(root_ / c.program, prefix), c.managed);
    }
    EXPECT_FALSE(package_managed_install("usr/bin/kemo-client", "usr"));  // relative
}

}  // namespace
}  // namespace kemo
