#pragma once
// Whether the running program belongs to the system's package manager: then the package
// manager alone replaces it, and the built-in updater only tells that a newer version
// exists. A package leaves the marker file kPackageMarker in its shared data folder
// (../share/kemo beside the program's folder); the program must also live under /usr/, so
// a copy of the tree unpacked anywhere else updates itself as before.

#include <filesystem>

namespace kemo {

inline constexpr const char* kPackageMarker = "package-managed";

// `system_prefix` is /usr but for tests.
bool package_managed_install(const std::filesystem::path& program,
                             const std::filesystem::path& system_prefix = "/usr");
// The running executable.
bool package_managed_install();

}  // namespace kemo
