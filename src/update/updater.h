#pragma once
// Updater mode: the verified new build, started as
// "[--config FILE] --replaces-version <code> -silentupdate <target>", waits for the running
// client to end (however long that takes: the user may keep it open for days), puts
// itself in the client's place when it is newer than the client, starts it again when
// the client asked for a restart (the restart marker) with the options recorded there,
// and removes its own downloaded file.
//
// The replacement is atomic: the new file is written beside the target, flushed and
// renamed over it, so the target is always a whole program. The previous program stays
// as "<target>.previous" until the new one has started once (a normal start removes it).
// When anything fails the old program stays in place.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kemo {

struct UpdaterJob {
    std::filesystem::path self;             // this updater's own file
    std::filesystem::path target;           // the client's program to replace
    std::filesystem::path data_folder;      // where the restart marker is
    std::filesystem::path download_target;  // only a file here is removed after the work
    std::uint32_t client_pid = 0;           // from the shared memory; 0: none
    // This build's version code, and the one of the client it replaces (nothing: not
    // known, so nothing is replaced). Only a higher code replaces the client.
    int own_version_code = 0;
    std::optional<int> client_version_code;
    // The restart's arguments when the marker records none: the updater's own options.
    std::vector<std::string> restart_arguments;
    // A pause after the client has ended, before its file is replaced.
    std::chrono::milliseconds settle{1000};
};

enum class UpdaterOutcome {
    kReplaced,    // the target is the new program
    kKeptOld,     // the replacement failed; the old program stays
    kNoTarget,    // the target is not a program file to replace; nothing done
    kNotNewer,    // this build is not newer than the client's; nothing replaced
    kCannotWait,  // the client's end cannot be waited for; nothing replaced
};

struct UpdaterResult {
    UpdaterOutcome outcome = UpdaterOutcome::kNoTarget;
    pid_t restarted = -1;  // the process started again, -1 when none
};

UpdaterResult run_updater(const UpdaterJob& job);

// "<target>.previous".
std::filesystem::path previous_program_path(const std::filesystem::path& target);

}  // namespace kemo
