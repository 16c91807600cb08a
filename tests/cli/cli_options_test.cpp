/*
 * Checks the command-line parser from both sides: argument lists that must yield filled-in
 * options, and lists that must be turned down with an explanation. Accepted input goes through a
 * small helper that keeps just the parsed options, and single fields are then compared. Refused
 * input calls the parser directly, because the error text matters there too. No server is
 * contacted; the tests look only at what parsing returns.
 */
#include "cli_options.h"

#include <gtest/gtest.h>

namespace kemo::cli {
namespace {

// Drops the error text, so a failed ASSERT_TRUE on the result shows that parsing was refused but
// not why.
std::optional<Options> parse(std::vector<std::string> args) { return parse_options(args).options; }

TEST(CliOptions, ReadsEveryCommand) {
    auto follow = parse({"--server", "127.0.0.1:9000", "--user", "demo", "follow", "杭州", "--type",
                         "1", "--count", "5", "--json"});
    ASSERT_TRUE(follow);
    EXPECT_EQ(follow->server_host, "127.0.0.1");
    EXPECT_EQ(follow->server_port, 9000);
    EXPECT_EQ(follow->command, "follow");
    EXPECT_EQ(follow->city, "杭州");
    EXPECT_EQ(follow->type, 1);
    EXPECT_EQ(follow->count, 5);
    EXPECT_TRUE(follow->json);

    auto search = parse({"--user", "u", "search", "--cities", "杭州,北京", "--key1", "钢材",
                         "--key2", "9.6米", "--timeout", "3"});
    ASSERT_TRUE(search);
    EXPECT_EQ(search->cities, "杭州,北京");
    EXPECT_EQ(search->key1, "钢材");
    EXPECT_EQ(search->key2, "9.6米");
    EXPECT_EQ(search->timeout, std::chrono::seconds(3));
    // Options left out must stay empty rather than take a default, so callers can tell "not given"
    // from a real value.
    EXPECT_FALSE(search->count);
    EXPECT_FALSE(search->server_host);

    // The message is a single argument containing a space, and it must arrive unsplit.
    auto publish = parse({"--user", "u", "publish", "--type", "2", "--from", "南通", "--to", "上海",
                          "--tel", "139", "求货 10吨"});
    ASSERT_TRUE(publish);
    EXPECT_EQ(publish->message, "求货 10吨");
    EXPECT_EQ(publish->from_city, "南通");

    auto phone = parse({"--user", "u", "phone", "42"});
    ASSERT_TRUE(phone);
    EXPECT_EQ(phone->id, 42);

    auto market = parse({"--user", "u", "market", "杭州", "--hours", "48", "--json"});
    ASSERT_TRUE(market);
    EXPECT_EQ(market->command, "market");
    EXPECT_EQ(market->city, "杭州");
    EXPECT_EQ(market->hours, 48);
    EXPECT_TRUE(market->json);
    // Unlike count, hours has a default: 24 when the option is absent.
    auto market_default = parse({"--user", "u", "market", "长沙"});
    ASSERT_TRUE(market_default);
    EXPECT_EQ(market_default->hours, 24);
    // 720 is the largest accepted value (30 days of 24 hours); the refusal test covers 721 and 0,
    // just outside the range.
    EXPECT_EQ(parse({"--user", "u", "market", "长沙", "--hours", "720"})->hours, 720);
}

TEST(CliOptions, RefusesWhatItCannotRun) {
    // Keep each entry wrong in one way only; with a second mistake, it would still be refused
    // after the rule it covers stopped working.
    const std::vector<std::vector<std::string>> refused = {
        {},
        {"follow", "杭州"},                               // no --user
        {"--user", "u"},                                  // no command
        {"--user", "u", "follow"},                        // no city
        {"--user", "u", "dance"},                         // unknown command
        {"--user", "u", "phone", "abc"},                  // not an id
        {"--user", "u", "--count", "0", "mine"},          // count must be positive
        {"--user", "u", "--server", "h:99999", "mine"},   // bad port
        {"--user", "u", "--password", "secret", "mine"},  // never on the command line
        {"--user", "u", "publish", "--type", "3", "--from", "a", "--to", "b", "--tel", "1", "m"},
        {"--user", "u", "publish", "--type", "1", "--from", "a", "--to", "b", "m"},  // no --tel
        {"--user", "u", "publish", "--type", "1", "--from", "a", "--to", "b", "--tel", "1", ""},
        {"--user", "u", "publish", "--type", "1", "--from", "", "--to", "b", "--tel", "1", "m"},
        {"--user", "u", "--bogus", "mine"},
        {"--user", "u", "market"},                             // no city
        {"--user", "u", "market", "杭州", "上海"},             // one city
        {"--user", "u", "market", "杭州", "--hours", "0"},     // at least one hour
        {"--user", "u", "market", "杭州", "--hours", "721"},   // at most the kept days
        {"--user", "u", "market", "杭州", "--hours", "一天"},  // a number
        {"--user"},
    };
    for (const auto& args : refused) {
        ParseResult result = parse_options(args);
        // Printing the arguments identifies the failing entry, and EXPECT rather than ASSERT lets
        // the remaining entries run.
        EXPECT_FALSE(result.options) << ::testing::PrintToString(args);
        EXPECT_FALSE(result.error.empty());
    }
}

}  // namespace
}  // namespace kemo::cli
