#pragma once
// The update check: asks the web back end for the newest build's manifest and says
// whether it offers an update to this one.

#include <stop_token>
#include <string>
#include <string_view>

#include "update/build_info.h"
#include "update/update_manifest.h"
#include "web/side_query.h"

namespace kemo {

class HttpGetter;

// "<base>/Update.aspx?appid=<id>&uid=<account>&ver=<name>&vercode=<code>&city=<city>&s=<token>"
// with the account and city percent-encoded like the side services' queries.
std::string update_check_url(std::string_view base, const QueryIdentity& who,
                             std::string_view token);

// Whether `manifest` offers this build an update: a version code above ours and a valid
// signature under `key`.
bool manifest_offers_update(const UpdateManifest& manifest, const UpdatePublicKey& key);

// Fetches and reads the manifest into `manifest`; true when the fetch succeeded, the
// document parsed and it offers an update (above).
bool check_for_update(const HttpGetter& getter, std::string_view base, const QueryIdentity& who,
                      const UpdatePublicKey& key, UpdateManifest& manifest,
                      std::stop_token stop = {});

}  // namespace kemo
