#include "update/crash_report.h"

#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "update/http_upload_file_proc.h"
#include "update/update_download.h"

namespace kemo {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxFrames = 64;

std::string demangled(const char* name) {
    int status = 0;
    char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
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
    return ++u.frame < kMaxFrames ? DWARF_CB_OK : DWARF_CB_ABORT;
}

int on_thread(Dwfl_Thread* thread, void* arg) {
    auto& u = *static_cast<Unwind*>(arg);
    const pid_t tid = dwfl_thread_tid(thread);
    u.text += "Thread " + std::to_string(tid) + (tid == u.crashed ? " (crashed)" : "") + ":\n";
    u.frame = 0;
    dwfl_thread_getframes(thread, on_frame, &u);
    u.text += "\n";
    return DWARF_CB_OK;
}

}  // namespace

const char* signal_name(int signal) {
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGILL:
            return "SIGILL";
        case SIGFPE:
            return "SIGFPE";
        case SIGABRT:
            return "SIGABRT";
        default:
            return "signal";
    }
}

std::string describe_crash(const CrashFacts& facts) {
    char head[256];
    std::snprintf(head, sizeof head,
                  "Kemo crash report\nVersion: %s\nSignal: %d (%s)\nAddress: 0x%" PRIxPTR
                  "\nProcess: %d\nThread: %d\n\n",
                  facts.version.c_str(), facts.signal, signal_name(facts.signal), facts.address,
                  int(facts.pid), int(facts.tid));
    std::string text = head;

    static char* debuginfo_path = nullptr;
    static const Dwfl_Callbacks callbacks = {dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo,
                                             nullptr, &debuginfo_path};
    Dwfl* dwfl = dwfl_begin(&callbacks);
    if (dwfl == nullptr) return text + "Stacks: unavailable\n";
    Unwind unwind{dwfl, facts.tid, {}, 0};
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

fs::path crash_report_path(const fs::path& data_folder) { return data_folder / "KemoClient.dmp"; }

std::vector<fs::path> unsent_reports(const fs::path& data_folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(data_folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("KemoClient.") && name.ends_with(".unsent"))
            found.push_back(entry.path());
    }
    // The names carry the time with fixed width, so they sort by age.
    std::sort(found.begin(), found.end());
    return found;
}

namespace {

fs::path user_file_of(const fs::path& report) {
    fs::path user = report;
    return user.replace_extension(".user");
}

}  // namespace

void keep_unsent_report(const fs::path& data_folder, const std::string& user_name,
                        std::size_t keep) {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    char name[64];
    std::snprintf(name, sizeof name, "KemoClient.%015lld.unsent", static_cast<long long>(now));
    const fs::path kept_report = data_folder / name;
    std::error_code ec;
    fs::rename(crash_report_path(data_folder), kept_report, ec);
    if (!ec && !user_name.empty()) {
        // Beside the report, readable by the user only like the data folder.
        replace_file_atomically(user_file_of(kept_report), user_name, 0600);
    }
    std::vector<fs::path> kept = unsent_reports(data_folder);
    for (std::size_t i = 0; i + keep < kept.size(); ++i) {
        fs::remove(kept[i], ec);
        fs::remove(user_file_of(kept[i]), ec);
    }
}

std::string unsent_report_user(const fs::path& report) {
    std::ifstream in(user_file_of(report), std::ios::binary);
    std::string name((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (name.size() > 259) name.resize(259);
    return name;
}

bool upload_report(const fs::path& report, const std::string& host, std::uint16_t port,
                   const std::string& user_name, const std::string& version) {
    CHttpUploadFileProc upload(report.string(), host, port, user_name, version);
    // A kept report goes as the crash would have sent it.
    upload.send_as(crash_report_path({}).filename().string());
    upload.start();
    while (!upload.finished()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return upload.succeeded();
}

void send_unsent_reports(const fs::path& data_folder, const std::string& host, std::uint16_t port,
                         const std::string& version) {
    for (const fs::path& report : unsent_reports(data_folder)) {
        if (!upload_report(report, host, port, unsent_report_user(report), version)) return;
        std::error_code ec;
        fs::remove(report, ec);
        fs::remove(user_file_of(report), ec);
    }
}

}  // namespace kemo
