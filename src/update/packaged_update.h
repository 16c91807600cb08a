#pragma once
// The update check of a program that the system's package manager installed
// (package_managed_install): it still asks for the newest build and remembers its
// version, so that the user can be told where to get it, but never downloads or starts
// anything; the package manager replaces the program.

#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "update/update_manifest.h"
#include "web/side_query.h"

namespace kemo {

class HttpGetter;

class PackagedUpdate {
  public:
    // One check; true when a newer, validly signed build exists. Any thread.
    bool check(const HttpGetter& getter, std::string_view base, const QueryIdentity& who,
               const UpdatePublicKey& key, std::stop_token stop = {});
    // The version name of the newer build found by the last check that found one.
    std::optional<std::string> newer_version() const;

  private:
    mutable std::mutex mutex_;
    std::optional<std::string> newer_;
};

// What "检查更新" says when a newer version exists for a package-managed program.
std::string packaged_update_message(std::string_view version);

}  // namespace kemo
