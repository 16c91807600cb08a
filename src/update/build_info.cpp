#include "update/build_info.h"

#include "update/update_manifest.h"

namespace kemo {

std::optional<UpdatePublicKey> built_in_update_public_key() {
    static const std::optional<UpdatePublicKey> key = []() -> std::optional<UpdatePublicKey> {
        UpdatePublicKey k{};
        // The build checks the form of the option: empty, or 64 hex digits.
        if (!decode_hex(KEMO_UPDATE_PUBLIC_KEY, k.data(), k.size())) return std::nullopt;
        return k;
    }();
    return key;
}

std::optional<UpdatePublicKey> update_public_key_for(const std::string& deployment_key) {
    UpdatePublicKey k{};
    if (!deployment_key.empty() && decode_hex(deployment_key, k.data(), k.size())) return k;
    return built_in_update_public_key();
}

}  // namespace kemo
