/*
 * Finds the reason why a publication would be refused, or why it did not go out, and returns it as
 * a kind for scripts and a text for people. One function asks before the call and another after a
 * failed send; they share the same helpers but ask in a different order. Length is judged by
 * building the call in a local table, without sending it. The session and the publishing interval
 * are read from the client at that moment, so an answer can be outdated soon after.
 */
#include "publish_check.h"

#include <array>
#include <limits>
#include <utility>

#include "clientcomm/account_record.h"
#include "clientcomm/business_rules.h"
#include "clientcomm/sotp_call_table2.h"
#include "clientcomm/sotp_vocabulary.h"
#include "info/city_list.h"
#include "text/gbk.h"

namespace kemo::cli {
namespace {

// Seconds start at 0; throttled() is the one that fills them in.
PublishRefusal refusal(PublishRefusal::Kind kind, std::string field, std::string text) {
    return PublishRefusal{kind, std::move(field), 0, std::move(text)};
}

// Whether the call `LogisticInfoSend` would build fits the protocol's limits, built by
// the same builder the client uses: the notice as the publishing rules change it, the
// session (or session-less) form of this moment, and a Cid of `cid`.
bool call_fits(const IClient& client, const Options& o, std::int32_t cid) {
    // Built on the first call and kept, so later checks reuse the same list.
    static const CCityList cities;
    const std::int32_t city_id = city_id_of(o.to_city, cities);
    AccountRecord account;
    account.city = client.get_city();
    account.create_city = client.get_reference_city();
    account.net_phone = client.get_net_phone();
    // The rules can change both type and message, so the call below is measured with their result
    // and not with the typed values.
    const PublishedNotice notice = apply_publish_rules(o.type, city_id, o.message, account);

    SotpCallTable2 table;
    table.set_app_name(std::string(kAppName));
    table.set_session_id(client.get_session_id());
    table.add_parameter(cgcParameter("Type", notice.type));
    table.add_parameter(cgcParameter("CityID", city_id));
    table.add_parameter(cgcParameter("SendToCity", o.to_city));
    table.add_parameter(cgcParameter("StartCity", o.from_city));
    table.add_parameter(cgcParameter("Msg", notice.message));
    table.add_parameter(cgcParameter("Tel", o.tel));
    BuildReport report;
    table.build_call(op::kLogisticInfoSend.api, cid, op::kLogisticInfoSend.sign, &report);
    // Only the length matters here. A build that fails for another reason counts as fitting, and
    // explain_unsent then falls through to NotSent.
    return report.status != BuildStatus::TooLong;
}

PublishRefusal too_long(const Options& o) {
    const std::array<std::pair<const char*, const std::string*>, 4> fields = {{
        {"MESSAGE", &o.message},
        {"--tel", &o.tel},
        {"--to", &o.to_city},
        {"--from", &o.from_city},
    }};
    // Starts with MESSAGE and moves on only for a strictly wider field, so a tie stays with the
    // earlier one. Width is in GBK bytes: a message of two Chinese characters has 4, a phone
    // number of 11 digits has 11, so --tel would be named.
    auto longest = fields.front();
    for (const auto& f : fields) {
        if (gbk_width(*f.second) > gbk_width(*longest.second)) longest = f;
    }
    // The limit applies to the whole call, so the field named here can itself be shorter than the
    // limit; it is the widest one, not necessarily one that is too long alone.
    return refusal(PublishRefusal::Kind::TooLong, longest.first,
                   std::string(longest.first) +
                       " is too long: " + std::to_string(gbk_width(*longest.second)) +
                       " bytes in GBK, and one call carries at most " +
                       std::to_string(SotpCallTable2::kMaxCallMessage) + " bytes with every field");
}

PublishRefusal throttled(const IClient& client) {
    PublishRefusal r = refusal(PublishRefusal::Kind::Throttled, "", "");
    // Read once, so the number in the field and the number in the text agree.
    r.seconds = client.seconds_until_send();
    r.text = "the account publishes at most once every " + std::to_string(client.send_interval()) +
             " seconds; wait " + std::to_string(r.seconds) + " more seconds";
    return r;
}

PublishRefusal not_logged_in() {
    return refusal(PublishRefusal::Kind::NotLoggedIn, "",
                   "not connected to the server or not logged in");
}

}  // namespace

const char* refusal_name(PublishRefusal::Kind kind) {
    switch (kind) {
        case PublishRefusal::Kind::EmptyField:
            return "empty_field";
        case PublishRefusal::Kind::TooLong:
            return "too_long";
        case PublishRefusal::Kind::Throttled:
            return "throttled";
        case PublishRefusal::Kind::NotLoggedIn:
            return "not_logged_in";
        // NotSent leaves the switch for the return below, which also gives a value outside the
        // enumeration a name.
        case PublishRefusal::Kind::NotSent:
            break;
    }
    return "not_sent";
}

std::optional<PublishRefusal> check_publication(const IClient& client, const Options& o) {
    const std::array<std::pair<const char*, const std::string*>, 4> fields = {{
        {"--to", &o.to_city},
        {"--from", &o.from_city},
        {"MESSAGE", &o.message},
        {"--tel", &o.tel},
    }};
    // The first empty field in the order above is reported, so with both cities empty the user
    // reads about --to.
    for (const auto& [name, value] : fields) {
        if (value->empty()) {
            return refusal(PublishRefusal::Kind::EmptyField, name, std::string(name) + " is empty");
        }
    }
    // The smallest Cid: what does not fit then never fits.
    if (!call_fits(client, o, 1)) return too_long(o);
    // The interval is asked before the session, so a client that fails both is reported as
    // throttled.
    if (!client.can_send_now()) return throttled(client);
    if (!client.is_logged_in()) return not_logged_in();
    return std::nullopt;
}

PublishRefusal explain_unsent(const IClient& client, const Options& o) {
    // The session comes first here, the reverse of check_publication: if it was lost in between,
    // that is reported even while the interval is still running.
    if (!client.is_logged_in()) return not_logged_in();
    if (!client.can_send_now()) return throttled(client);
    // The largest Cid, 2147483647, has ten digits where the earlier check used one, so a call that
    // just fitted there can turn out too long here.
    if (!call_fits(client, o, std::numeric_limits<std::int32_t>::max())) return too_long(o);
    return refusal(PublishRefusal::Kind::NotSent, "", "the call could not be sent");
}

}  // namespace kemo::cli
