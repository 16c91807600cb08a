/*
 * Turns a crashed process into report text: a header built from the given facts, then stacks read
 * through libdwfl. describe_crash opens the session and starts the thread walk, on_thread writes a
 * heading and starts the frame walk, and on_frame adds one line per frame. Both callbacks append
 * to one Unwind passed through their void pointer, and its text joins the header once the walk is
 * over.
 */
#include "update/crash_description.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "update/crash_report.h"

namespace kemo {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxFrames = 64;

std::string demangled(const char* name) {
    int status = 0;
    char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    // A name that does not demangle, such as the plain C name main, is kept as it is. The text is
    // copied here because the buffer, which comes from malloc, is freed next.
    std::string text = status == 0 && plain != nullptr ? plain : name;
    std::free(plain);
    return text;
}

struct Unwind {
    Dwfl* dwfl;
    pid_t crashed;
    std::string text;
    int frame = 0;
};

int on_frame(Dwfl_Frame* frame, void* arg) {
    auto& u = *static_cast<Unwind*>(arg);
    Dwarf_Addr pc = 0;
    bool activation = false;
    if (!dwfl_frame_pc(frame, &pc, &activation)) return DWARF_CB_ABORT;
    // A return address points after the call; look up the call itself.
    const Dwarf_Addr lookup = activation ? pc : pc - 1;
    char line[96];
    // The printed address is the pc itself, not the adjusted look-up address: frame 3 at 0x401136
    // gives "  #3  0x0000000000401136 ".
    std::snprintf(line, sizeof line, "  #%-2d 0x%016" PRIx64 " ", u.frame, std::uint64_t(pc));
    u.text += line;
    Dwfl_Module* module = dwfl_addrmodule(u.dwfl, lookup);
    const char* function = module != nullptr ? dwfl_module_addrname(module, lookup) : nullptr;
    u.text += function != nullptr ? demangled(function) : std::string("??");
    if (module != nullptr) {
        const char* module_name =
            dwfl_module_info(module, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (module_name != nullptr)
            u.text += std::string(" in ") + fs::path(module_name).filename().string();
        if (Dwfl_Line* source = dwfl_module_getsrc(module, lookup)) {
            int number = 0;
            const char* file = dwfl_lineinfo(source, nullptr, &number, nullptr, nullptr, nullptr);
            if (file != nullptr) {
                u.text +=
                    " at " + fs::path(file).filename().string() + ":" + std::to_string(number);
            }
        }
    }
    u.text += "\n";
    // At 64 frames, as in runaway recursion, the abort ends this thread's stack only.
    return ++u.frame < kMaxFrames ? DWARF_CB_OK : DWARF_CB_ABORT;
}

int on_thread(Dwfl_Thread* thread, void* arg) {
    auto& u = *static_cast<Unwind*>(arg);
    const pid_t tid = dwfl_thread_tid(thread);
    u.text += "Thread " + std::to_string(tid) + (tid == u.crashed ? " (crashed)" : "") + ":\n";
    u.frame = 0;
    // The result is ignored on purpose of the walk: a stack cut short keeps the frames gathered so
    // far, and the next thread still gets its turn.
    dwfl_thread_getframes(thread, on_frame, &u);
    u.text += "\n";
    return DWARF_CB_OK;
}

}  // namespace

std::string describe_crash(const CrashFacts& facts) {
    char head[256];
    std::snprintf(head, sizeof head,
                  "Kemo crash report\nVersion: %s\nSignal: %d (%s)\nAddress: 0x%" PRIxPTR
                  "\nProcess: %d\nThread: %d\n\n",
                  facts.version.c_str(), facts.signal, signal_name(facts.signal), facts.address,
                  int(facts.pid), int(facts.tid));
    std::string text = head;

    // Static because libdwfl keeps using the callbacks, and the path pointer they refer to, after
    // dwfl_begin returns.
    static char* debuginfo_path = nullptr;
    static const Dwfl_Callbacks callbacks = {dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo,
                                             nullptr, &debuginfo_path};
    Dwfl* dwfl = dwfl_begin(&callbacks);
    if (dwfl == nullptr) return text + "Stacks: unavailable\n";
    Unwind unwind{dwfl, facts.tid, {}, 0};
    // The order matters: the modules are reported and the report closed before attaching, and the
    // first failure skips the rest.
    if (dwfl_linux_proc_report(dwfl, facts.pid) != 0 ||
        dwfl_report_end(dwfl, nullptr, nullptr) != 0 ||
        dwfl_linux_proc_attach(dwfl, facts.pid, false) != 0) {
        text += std::string("Stacks: unavailable (") + dwfl_errmsg(-1) + ")\n";
    } else {
        dwfl_getthreads(dwfl, on_thread, &unwind);
        text += unwind.text;
    }
    // Detaches from the process, which then continues into its end.
    dwfl_end(dwfl);
    return text;
}

}  // namespace kemo
