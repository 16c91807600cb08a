#include "update/packaged_update.h"

#include "update/update_check.h"

namespace kemo {

bool PackagedUpdate::check(const HttpGetter& getter, std::string_view base,
                           const QueryIdentity& who, const UpdatePublicKey& key,
                           std::stop_token stop) {
    UpdateManifest manifest;
    if (!check_for_update(getter, base, who, key, manifest, stop)) return false;
    std::lock_guard lock(mutex_);
    newer_ = manifest.ver_name;
    return true;
}

}  // namespace kemo
