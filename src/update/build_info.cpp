#include "update/build_info.h"

#include "update/update_manifest.h"

namespace kemo {

const UpdatePublicKey& update_public_key() {
    static const UpdatePublicKey key = [] {
        UpdatePublicKey k{};
        // The build checks the form of the option, so this always decodes.
        decode_hex(KEMO_UPDATE_PUBLIC_KEY, k.data(), k.size());
        return k;
    }();
    return key;
}

}  // namespace kemo
