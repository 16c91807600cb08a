#pragma once
// The web engine module: libkemo_web_engine.so, which links Qt WebEngine, WebChannel and
// Quick so that the program does not (they cost every start about a quarter of its time
// and memory whether a page is ever shown or not). It is loaded the first time a view or
// profile needs the engine. An installed program has it in ../lib/kemo beside its own
// folder; the build tree has it beside kemo-client.
//
// A module runs as the program, so only a plain file of root or of this user, which no
// one else may write, is loaded.

#include <filesystem>
#include <string>
#include <vector>

namespace kemo {

namespace web_engine {
class Engine;
}

inline constexpr const char* kWebEngineModuleName = "libkemo_web_engine.so";

// Where the module of a program in `program_folder` may be, in the order tried:
// ../lib/kemo, the folder itself, then the build tree the program was built in.
std::vector<std::filesystem::path> web_engine_module_candidates(
    const std::filesystem::path& program_folder);

// Why `file` must not be loaded; empty when it may.
std::string web_engine_module_fault(const std::filesystem::path& file);

// The engine: the module is loaded on the first call (from any thread; a second caller
// waits for the first). Null when there is none that may be loaded; why is logged once.
web_engine::Engine* load_web_engine();

// Whether load_web_engine() has loaded the module by now (loads nothing).
bool web_engine_loaded();

}  // namespace kemo
