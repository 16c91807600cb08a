/*
 * Remembers the version name of a newer build found by the update check, under a mutex so that one
 * thread can check while another reads.
 */
#include "update/packaged_update.h"

#include "update/update_check.h"

namespace kemo {

bool PackagedUpdate::check(const HttpGetter& getter, std::string_view base,
                           const QueryIdentity& who, const UpdatePublicKey& key,
                           std::stop_token stop) {
    UpdateManifest manifest;
    // Runs before the lock is taken, so readers do not wait for it; a check that finds nothing
    // leaves the earlier version in place.
    if (!check_for_update(getter, base, who, key, manifest, stop)) return false;
    std::lock_guard lock(mutex_);
    newer_ = manifest.ver_name;
    return true;
}

std::optional<std::string> PackagedUpdate::newer_version() const {
    std::lock_guard lock(mutex_);
    return newer_;
}

std::string packaged_update_message(std::string_view version) {
    return "发现新版本 " + std::string(version) +
           "。本程序由系统的软件包管理器安装，请通过它升级（例如 apt upgrade kemo-client）。";
}

}  // namespace kemo
