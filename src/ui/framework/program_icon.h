#pragma once
// The program's icon (a white lorry on a blue rounded square), drawn at build time at
// each size in kProgramIconSizes so that small sizes stay crisp: window frames, task bars
// and the desktop launcher use it.

#include <QIcon>
#include <array>

namespace kemo {

inline constexpr std::array<int, 7> kProgramIconSizes{16, 24, 32, 48, 64, 128, 256};

QIcon program_icon();

}  // namespace kemo
