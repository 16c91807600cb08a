/*
 * Starts a program through posix_spawn and returns its process id at once, without waiting for it
 * to end.
 */
#include "update/program_launch.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kemo {

pid_t launch_program(const std::filesystem::path& program,
                     const std::vector<std::string>& arguments) {
    std::vector<std::string> texts{program.string()};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into texts, so they are taken only once that vector has stopped growing.
    for (std::string& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) return -1;
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
    // A spawned program would otherwise inherit the calling thread's blocked signals; the empty
    // mask unblocks them.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    pid_t pid = 0;
    const int failed =
        posix_spawn(&pid, texts[0].c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    return failed == 0 ? pid : -1;
}

}  // namespace kemo
