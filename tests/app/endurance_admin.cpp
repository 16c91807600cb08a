/*
 * Sends requests with the admin token to the server on this machine and turns each answer into
 * JSON. Both post and get go through parse, and stat builds on get.
 */
#include "endurance_admin.h"

#include <httplib.h>

namespace kemo::endurance {

namespace {

Json::Value parse(const httplib::Result& answer) {
    Json::Value doc(Json::objectValue);
    if (!answer) return doc;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    const std::string& body = answer->body;
    // A failed parse may leave doc partly filled, so it is reset; callers can then look up members
    // without testing for errors.
    if (!reader->parse(body.data(), body.data() + body.size(), &doc, &errors))
        doc = Json::Value(Json::objectValue);
    return doc;
}

}  // namespace

Admin::Admin(std::uint16_t http_port, std::string token)
    : http_(std::make_unique<httplib::Client>("127.0.0.1", http_port)), token_(std::move(token)) {
    http_->set_default_headers({{"X-Kemo-Admin-Token", token_}});
    http_->set_read_timeout(30, 0);
}

// Defined here because httplib::Client is only forward-declared in the header, and unique_ptr
// needs the full type to delete it.
Admin::~Admin() = default;

Json::Value Admin::post(const std::string& path,
                        const std::vector<std::pair<std::string, std::string>>& form) {
    httplib::Params params;
    for (const auto& [name, value] : form) params.emplace(name, value);
    return parse(http_->Post(path, params));
}

Json::Value Admin::get(const std::string& path) { return parse(http_->Get(path)); }

std::int64_t Admin::stat(const char* name) {
    const Json::Value doc = get("/admin/stats");
    return doc.isMember(name) ? doc[name].asInt64() : -1;
}

}  // namespace kemo::endurance
