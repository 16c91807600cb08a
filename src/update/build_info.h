#pragma once
// What this build of the program is: its version as the About window shows it, the
// update check sends it and crash reports carry it, the application id of the update
// check, and the key that update manifests must be signed with.

#include <array>
#include <cstdint>
#include <string_view>

namespace kemo {

inline constexpr const char* kVersionName = "1.0.6.5";
inline constexpr int kVersionCode = 66;
inline constexpr std::string_view kApplicationId = "C04F7B1E93A2D6580B7E14F2A9C3D861";

using UpdatePublicKey = std::array<unsigned char, 32>;

// The Ed25519 public key chosen at build time (KEMO_UPDATE_PUBLIC_KEY).
const UpdatePublicKey& update_public_key();

}  // namespace kemo
