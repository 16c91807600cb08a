#pragma once
// The program's version as the About window shows it, the update check sends it and crash
// reports carry it.

namespace kemo {

inline constexpr const char* kVersionName = "1.0.6.5";
inline constexpr int kVersionCode = 66;

}  // namespace kemo
