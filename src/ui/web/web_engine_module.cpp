/*
 * Finds the web engine's shared library, checks the file and loads it once per process.
 * load_web_engine runs load_module under a once-flag; that walks the candidate paths in order,
 * puts each existing file through web_engine_module_fault, opens it and asks its entry point for
 * the engine. The result, null included, is stored in g_engine, which later calls read.
 */
#include "ui/web/web_engine_module.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLoggingCategory>
#include <atomic>
#include <mutex>

#include "platform/user_folders.h"
#include "ui/web/web_engine_api.h"

namespace kemo {
namespace {

namespace fs = std::filesystem;

Q_LOGGING_CATEGORY(kWebEngineLog, "kemo.webengine")

std::atomic<web_engine::Engine*> g_engine{nullptr};

using Entry = web_engine::Engine* (*)(int);

// The module once a candidate file passed the checks and loaded; null otherwise, with why.
web_engine::Engine* load_module(std::string& why) {
    for (const fs::path& file : web_engine_module_candidates(program_folder())) {
        std::error_code error;
        // An absent candidate is passed over without a note in `why`; only files that exist and
        // fail leave a reason.
        if (!fs::exists(file, error)) continue;
        if (std::string fault = web_engine_module_fault(file); !fault.empty()) {
            why += file.string() + ": " + fault + "; ";
            continue;
        }
        // Kept for the life of the process: the engine never unloads.
        void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            why += file.string() + ": " + ::dlerror() + "; ";
            continue;
        }
        auto entry = reinterpret_cast<Entry>(::dlsym(handle, web_engine::kEntryName));
        // A library without the entry symbol, or one whose entry point returns null for this
        // kApiVersion, counts as a failure and the search goes on.
        web_engine::Engine* engine = entry != nullptr ? entry(web_engine::kApiVersion) : nullptr;
        if (engine != nullptr) return engine;
        why += file.string() + ": not this program's module; ";
    }
    if (why.empty()) why = std::string("no ") + kWebEngineModuleName;
    return nullptr;
}

}  // namespace

std::vector<fs::path> web_engine_module_candidates(const fs::path& program_folder) {
    std::vector<fs::path> files{program_folder / ".." / "lib" / "kemo" / kWebEngineModuleName,
                                program_folder / kWebEngineModuleName};
#ifdef KEMO_WEB_ENGINE_BUILD_MODULE
    files.emplace_back(KEMO_WEB_ENGINE_BUILD_MODULE);
#endif
    return files;
}

std::string web_engine_module_fault(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return "missing";
    if (!S_ISREG(st.st_mode)) return "not a plain file";
    if (st.st_uid != 0 && st.st_uid != ::geteuid())
        return "owned by user " + std::to_string(st.st_uid);
    // Mode 0664 fails here through the group's write bit; 0644 passes.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "writable by other users";
    if (st.st_size == 0) return "empty";
    return {};
}

web_engine::Engine* load_web_engine() {
    static std::once_flag once;
    // A failed load is final too: the flag is spent, so a module installed later is found only by
    // a new process.
    std::call_once(once, [] {
        std::string why;
        web_engine::Engine* engine = load_module(why);
        if (engine == nullptr) qCWarning(kWebEngineLog, "no web engine: %s", why.c_str());
        g_engine.store(engine);
    });
    return g_engine.load();
}

bool web_engine_loaded() { return g_engine.load() != nullptr; }

}  // namespace kemo
