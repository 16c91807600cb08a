/*
 * Turns the arguments of kemo-cli into an Options value, or into one error message for the user. A
 * single pass stores the options and collects everything else as positional words; the command and
 * its operands are checked after the pass, so options may stand before or after them. The first
 * problem found ends the parsing. Nothing is printed and no connection is made here.
 */
#include "cli_options.h"

#include <charconv>

#include "clientcomm/sotp_vocabulary.h"

namespace kemo::cli {

const char* const kUsage =
    "usage: kemo-cli [--server HOST[:PORT]] [--config FILE] [--json] [--timeout SECONDS]\n"
    "                --user NAME COMMAND ...\n"
    "commands:\n"
    "  follow CITY [--type 0|1|2|5] [--count N]    print the live notices of a city\n"
    "  search [--cities C1,C2] [--key1 K] [--key2 K] [--type N] [--count N]\n"
    "  publish --type 1|2 --from CITY --to CITY --tel TEL MESSAGE\n"
    "  mine [--count N] | phone MSGID | user USERID | delete GLOBALID | traded GLOBALID\n"
    "  market CITY [--hours N]                      cargo, trucks and busiest lanes of a city\n"
    "The password comes from KEMO_PASSWORD or, when that is not set, from standard input.\n";

namespace {

// Accepts the text only when all of it is one number in the range of T. "12x", an empty text, a
// leading space or plus sign and a number too large for T all fail.
template <typename T>
bool to_number(const std::string& text, T& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

// On success the error is empty and the options are set; on failure it is the other way round, so
// the caller can test either one.
ParseResult parse_options(const std::vector<std::string>& args) {
    Options o;
    std::vector<std::string> positional;
    auto fail = [](std::string message) { return ParseResult{std::nullopt, std::move(message)}; };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Moves i onto the value, so the main loop does not see it as an argument of its own. The
        // value is taken as it stands, even when it begins with a dash, which lets --type be given
        // a negative number.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (arg == "--json") {
            o.json = true;
        } else if (arg == "--server" || arg == "--config" || arg == "--user" ||
                   arg == "--timeout" || arg == "--type" || arg == "--count" || arg == "--cities" ||
                   arg == "--key1" || arg == "--key2" || arg == "--from" || arg == "--to" ||
                   arg == "--tel" || arg == "--hours") {
            if (!value(v)) return fail(arg + " needs a value");
            if (arg == "--server") {
                const auto colon = v.rfind(':');
                if (colon != std::string::npos) {
                    std::uint16_t port = 0;
                    // The 16-bit type sets the upper limit: 70000 does not fit and fails just as
                    // "80a" does. Zero needs its own test.
                    if (!to_number(v.substr(colon + 1), port) || port == 0) {
                        return fail("--server: bad port in '" + v + "'");
                    }
                    o.server_port = port;
                    // Cuts the port off, so "host:8010" leaves "host". The test below then catches
                    // ":8010", which has a port but no host.
                    v.resize(colon);
                }
                if (v.empty()) return fail("--server needs a host");
                o.server_host = v;
            } else if (arg == "--config") {
                o.config = v;
            } else if (arg == "--user") {
                o.user = v;
            } else if (arg == "--timeout") {
                int seconds = 0;
                if (!to_number(v, seconds) || seconds <= 0)
                    return fail("--timeout needs a positive number");
                o.timeout = std::chrono::seconds(seconds);
            } else if (arg == "--type") {
                // Any number passes here, because its meaning depends on the command. publish
                // narrows it further down, once the command is known.
                if (!to_number(v, o.type)) return fail("--type needs a number");
            } else if (arg == "--count") {
                int count = 0;
                if (!to_number(v, count) || count <= 0)
                    return fail("--count needs a positive number");
                o.count = count;
            } else if (arg == "--hours") {
                int hours = 0;
                // The upper limit is 30 * 24 = 720 hours, the span that the market figures cover.
                if (!to_number(v, hours) || hours <= 0 || hours > Options::kMaxMarketHours)
                    return fail("--hours needs a number from 1 to " +
                                std::to_string(Options::kMaxMarketHours));
                o.hours = hours;
            } else if (arg == "--cities") {
                o.cities = v;
            } else if (arg == "--key1") {
                o.key1 = v;
            } else if (arg == "--key2") {
                o.key2 = v;
            } else if (arg == "--from") {
                o.from_city = v;
            } else if (arg == "--to") {
                o.to_city = v;
            } else {
                // The list above lets in no other name, so this is --tel. An option added to that
                // list needs its own branch before this one, or its value would end up as the
                // telephone number.
                o.tel = v;
            }
        } else if (arg == "--password" || arg.starts_with("--password=")) {
            // Arguments can be seen in process listings and shell history. Both spellings are
            // caught before the general test for unknown options, so the user is told where the
            // password belongs.
            return fail(
                "passwords are not taken on the command line; set KEMO_PASSWORD or type it");
        } else if (arg.starts_with("--")) {
            return fail("unknown option " + arg);
        } else {
            // Words with a single dash land here too, as commands or operands.
            positional.push_back(arg);
        }
    }
    if (o.user.empty()) return fail("--user is required");
    if (positional.empty()) return fail("a command is required");
    o.command = positional[0];
    const std::size_t operands = positional.size() - 1;
    // Used by the commands that act on one id. It fails on a missing or extra operand as well as
    // on text that is not a 32-bit number.
    auto operand_id = [&]() { return operands == 1 && to_number(positional[1], o.id); };
    if (o.command == "follow" || o.command == "market") {
        if (operands != 1) return fail(o.command + " needs one CITY");
        o.city = positional[1];
    } else if (o.command == "search" || o.command == "mine") {
        if (operands != 0) return fail(o.command + " takes no operands");
    } else if (o.command == "publish") {
        if (operands != 1) return fail("publish needs one MESSAGE");
        // The default type is 0, so leaving --type out is refused here as well.
        if (o.type != notice_type::kCargo && o.type != notice_type::kTrucks)
            return fail("publish needs --type 1 or 2");
        if (o.from_city.empty() || o.to_city.empty() || o.tel.empty() || positional[1].empty()) {
            return fail("publish needs --from, --to, --tel and a MESSAGE, none of them empty");
        }
        o.message = positional[1];
    } else if (o.command == "phone" || o.command == "user" || o.command == "delete" ||
               o.command == "traded") {
        if (!operand_id()) return fail(o.command + " needs one numeric id");
    } else {
        return fail("unknown command " + o.command);
    }
    return {o, ""};
}

}  // namespace kemo::cli
