#pragma once
// Updater mode: the verified new build, started as "-silentupdate <target>", waits for the
// running client to end, puts itself in the client's place, starts it again when the
// client asked for a restart (the restart marker), and removes its own downloaded file.
//
// The replacement is atomic: the new file is written beside the target, flushed and
// renamed over it, so the target is always a whole program. The previous program stays
// as "<target>.previous" until the new one has started once (a normal start removes it).
// When anything fails the old program stays in place.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>

namespace kemo {

struct UpdaterJob {
    std::filesystem::path self;             // this updater's own file
    std::filesystem::path target;           // the client's program to replace
    std::filesystem::path data_folder;      // where the restart marker is
    std::filesystem::path download_target;  // only a file here is removed after the work
    std::uint32_t client_pid = 0;           // from the shared memory; 0: none
    // How long to wait for the client: an update that is not immediate is installed when
    // the user closes the client, which may be much later.
    std::chrono::milliseconds wait_limit{std::chrono::hours(12)};
    // A pause after the client has ended, before its file is replaced.
    std::chrono::milliseconds settle{1000};
};

enum class UpdaterOutcome {
    kReplaced,            // the target is the new program
    kKeptOld,             // the replacement failed; the old program stays
    kNoTarget,            // the target is not a program file to replace; nothing done
    kClientStillRunning,  // the client did not end within the wait; nothing replaced
};

struct UpdaterResult {
    UpdaterOutcome outcome = UpdaterOutcome::kNoTarget;
    pid_t restarted = -1;  // the process started again, -1 when none
};

UpdaterResult run_updater(const UpdaterJob& job);

// "<target>.previous".
std::filesystem::path previous_program_path(const std::filesystem::path& target);

}  // namespace kemo
