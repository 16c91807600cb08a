#pragma once
// The memory of the measuring program, alone and with the processes it started (the web
// engine's).

namespace kemo::measure {

struct Memory {
    long rss_self = 0;   // KiB, resident set of this process
    long rss_total = 0;  // KiB, resident sets of this process and every process below it
    long pss_total = 0;  // KiB, the same with shared pages divided among their sharers
    int processes = 0;
};

Memory memory_now();

// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:"), or -1.
long own_status_kib(const char* field);

}  // namespace kemo::measure
