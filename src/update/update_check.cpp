/*
 * Builds the manifest query, fetches it, parses the answer and tests whether it names a newer,
 * properly signed build. check_for_update runs these steps in order and ends at the first that
 * fails.
 */
#include "update/update_check.h"

#include "text/cache_token.h"
#include "web/http_getter.h"

namespace kemo {

std::string update_check_url(std::string_view base, const QueryIdentity& who,
                             std::string_view token) {
    std::string url(base);
    while (!url.empty() && url.back() == '/') url.pop_back();
    url += "/Update.aspx?appid=";
    url += kApplicationId;
    url += "&uid=" + url_encode(who.account);
    url += "&ver=";
    url += kVersionName;
    url += "&vercode=" + std::to_string(kVersionCode);
    url += "&city=" + url_encode(who.city);
    url += "&s=";
    url += token;
    return url;
}

bool manifest_offers_update(const UpdateManifest& manifest, const UpdatePublicKey& key) {
    // An equal code is no update, and comparing first spares the signature check.
    return manifest.ver_code > kVersionCode && manifest_signature_valid(manifest, key);
}

bool check_for_update(const HttpGetter& getter, std::string_view base, const QueryIdentity& who,
                      const UpdatePublicKey& key, UpdateManifest& manifest, std::stop_token stop) {
    const HttpGetResult got = getter.get(update_check_url(base, who, cache_token_now()), stop);
    if (got.code != http_result::kOk) return false;
    std::optional<UpdateManifest> parsed = parse_update_manifest(got.body);
    if (!parsed) return false;
    // The caller's manifest is overwritten even when the offer is then refused, so its content
    // counts only after true.
    manifest = std::move(*parsed);
    return manifest_offers_update(manifest, key);
}

}  // namespace kemo
