#pragma once
// What this build of the program is: its version as the About window shows it, the
// update check sends it and crash reports carry it, the application id of the update
// check, and the key that update manifests must be signed with, if any.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kemo {

inline constexpr const char* kVersionName = "1.0.6.5";
inline constexpr int kVersionCode = 66;
inline constexpr std::string_view kApplicationId = "C04F7B1E93A2D6580B7E14F2A9C3D861";

using UpdatePublicKey = std::array<unsigned char, 32>;

// The Ed25519 public key given at build time (KEMO_UPDATE_PUBLIC_KEY); nothing when the
// build was given none, which is the default.
std::optional<UpdatePublicKey> built_in_update_public_key();

// The key this installation trusts: the deployment's (64 hex digits, checked when the
// settings were read) when it names one, else the build's. Nothing: updates are off.
std::optional<UpdatePublicKey> update_public_key_for(const std::string& deployment_key);

}  // namespace kemo
