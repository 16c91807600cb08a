/*
 * Sums memory over the process tree by reading text files under /proc. The tree comes first, from
 * parent ids in the stat files; then each member's fields are added up. Processes may end between
 * the two steps, so missing values count as zero.
 */
#include "process_memory.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kemo::measure {

namespace {

// A /proc/<pid>/<file> field in KiB, or -1.
long proc_kib(const std::string& pid, const char* file, const char* field) {
    std::ifstream in("/proc/" + pid + "/" + file);
    std::string line;
    while (std::getline(in, line)) {
        // The field must start the line. stol skips the blanks after it and stops at the unit:
        // "VmRSS:   5120 kB" gives 5120.
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    }
    return -1;
}

// The same where a process that has just ended counts nothing.
long proc_kib_or_none(long pid, const char* file, const char* field) {
    return std::max(0L, proc_kib(std::to_string(pid), file, field));
}

long parent_of(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // The command name sits in parentheses and may itself hold blanks or ")", so parsing starts
    // after the last one; the 2 skips ") ".
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(stat.substr(close + 2));
    char state = 0;
    long ppid = -1;
    rest >> state >> ppid;
    return ppid;
}

// This process and every process below it.
std::vector<long> process_tree() {
    std::vector<long> all;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* e = readdir(proc)) {
            char* end = nullptr;
            const long pid = std::strtol(e->d_name, &end, 10);
            if (end != e->d_name && *end == '\0') all.push_back(pid);
        }
        closedir(proc);
    }
    std::vector<long> tree{static_cast<long>(::getpid())};
    // A child can be listed before its parent, so passes repeat until one adds nothing; a
    // grandchild may need a second pass.
    for (bool grew = true; grew;) {
        grew = false;
        for (long pid : all) {
            if (std::find(tree.begin(), tree.end(), pid) != tree.end()) continue;
            if (std::find(tree.begin(), tree.end(), parent_of(pid)) != tree.end()) {
                tree.push_back(pid);
                grew = true;
            }
        }
    }
    return tree;
}

}  // namespace

Memory memory_now() {
    Memory m;
    m.rss_self = proc_kib_or_none(::getpid(), "status", "VmRSS:");
    for (long pid : process_tree()) {
        m.rss_total += proc_kib_or_none(pid, "status", "VmRSS:");
        m.pss_total += proc_kib_or_none(pid, "smaps_rollup", "Pss:");
        ++m.processes;
    }
    return m;
}

long own_status_kib(const char* field) { return proc_kib("self", "status", field); }

}  // namespace kemo::measure
