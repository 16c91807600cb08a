#pragma once
// The program's version as the About window shows it, the update check sends it and crash
// reports carry it.

#include "update/build_info.h"
