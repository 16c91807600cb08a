#pragma once
// Why the client object would refuse a publication. `LogisticInfoSend` only says
// whether its call went out; kemo-cli works out the reason first, so that the user
// reads the real one and not a server result that never came.

#include <cstdint>
#include <optional>
#include <string>

#include "cli_options.h"
#include "clientcomm/i_client.h"

namespace kemo::cli {

struct PublishRefusal {
    enum class Kind { EmptyField, TooLong, Throttled, NotLoggedIn, NotSent };
    Kind kind;
    std::string field;         // EmptyField, TooLong: "--from", "--to", "--tel" or "MESSAGE"
    std::int32_t seconds = 0;  // Throttled: seconds until the next publication is allowed
    std::string text;          // the reason, readable
};

// The word scripts see for a refusal ("empty_field", "too_long", "throttled",
// "not_logged_in", "not_sent").
const char* refusal_name(PublishRefusal::Kind kind);

// Checks, in this order, what the client object would refuse: an empty field, a call
// longer than the protocol carries, the publishing interval, no logged-in session.
std::optional<PublishRefusal> check_publication(const IClient& client, const Options& options);

// The reason after `LogisticInfoSend` returned false although the checks passed: the
// session went away in between, or the call could not be built or sent.
PublishRefusal explain_unsent(const IClient& client, const Options& options);

}  // namespace kemo::cli
