#pragma once
// Where an installed program finds what it ships, relative to its own folder (so that the
// tree may sit under any prefix): shared data in ../share/kemo and helper programs in
// ../libexec/kemo. In the build tree neither exists and the helpers stand beside the
// program.

#include <filesystem>
#include <string_view>

namespace kemo {

// <program_folder>/../share/kemo, whether or not it exists.
std::filesystem::path shared_data_folder(const std::filesystem::path& program_folder);
// <program_folder>/../libexec/kemo/<name> when that file exists, else <program_folder>/<name>.
std::filesystem::path helper_program(const std::filesystem::path& program_folder,
                                     std::string_view name);
// A file of the shared data (shared_data_folder()/<relative>) when it exists; else empty.
std::filesystem::path shipped_file(const std::filesystem::path& program_folder,
                                   const std::filesystem::path& relative);

}  // namespace kemo
