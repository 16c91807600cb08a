#pragma once
// Starting another program and leaving it to run on its own: the updater from the
// client, the new client from the updater.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kemo {

// Starts `program` with `arguments` in a session of its own (it outlives its starter and
// the starter's terminal); does not wait. Its process id, or -1 when it could not be
// started.
pid_t launch_program(const std::filesystem::path& program,
                     const std::vector<std::string>& arguments);

}  // namespace kemo
