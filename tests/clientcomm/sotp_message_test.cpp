/*
 * Checks both directions of the text protocol: a call table that builds OPEN, ACTIVE and CALL
 * texts, and a message object that parses received ones. Values are UTF-8 in memory and GBK on the
 * wire, and the pl= lengths count GBK bytes. Parameters are added to the table first and used up
 * by the next build_call, so threads that share a table hold its call lock from the first add to
 * the build. The last test joins the two sides by parsing what was built.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "clientcomm/cpp_sotp2.h"
#include "clientcomm/sotp_call_table2.h"
#include "text/gbk.h"

namespace kemo {
namespace {

// Gives the bytes expected on the wire for a literal; what else the conversion reports is dropped.
std::string gbk(std::string_view utf8) { return utf8_to_gbk(utf8).text; }

TEST(SotpBuild, OpenAndActiveTemplates) {
    SotpCallTable2 table;
    BuildReport report;
    // A refused build returns an empty text, and the reason is in the report, which callers may
    // leave out as the next build does.
    EXPECT_EQ(table.build_open(&report), "");
    EXPECT_EQ(report.status, BuildStatus::EmptyName);
    table.set_app_name("Logistics");
    EXPECT_EQ(table.build_open(), "OPEN SOTP/2.0\nCid: 1\nApp: Logistics\n");

    // An app name is not enough for ACTIVE; it needs the session id.
    EXPECT_EQ(table.build_active(5, &report), "");
    EXPECT_EQ(report.status, BuildStatus::NoSession);
    table.set_session_id("7f3a");
    EXPECT_EQ(table.build_active(5), "ACTIVE SOTP/2.0\nCid: 5\nSid: 7f3a\n");
}

TEST(SotpBuild, CallInBothFormsWithBlocksInNameOrder) {
    SotpCallTable2 table;
    table.set_app_name("Logistics");
    table.add_parameter(cgcParameter("B", "x"));
    table.add_parameter(cgcParameter("A", -5));
    table.add_parameter(cgcParameter("A", "第二"));
    // Without a session id the header names the app and carries a Ua line. The blocks are sorted
    // by name, and the two A blocks keep the order in which they were added. pl= counts the value
    // without its closing LF: -5 has 2, two Chinese characters have 4.
    EXPECT_EQ(table.build_call("CityChange", 3, 4),
              "CALL SOTP/2.0\nApp: Logistics\nUa: ;pwd=;enc=\nCid: 3\nSign: 4\nApi: CityChange\n"
              "Pv: A;pt=int;pl=2\n-5\n"
              "Pv: A;pt=string;pl=4\n" +
                  gbk("第二") +
                  "\n"
                  "Pv: B;pt=string;pl=1\nx\n");
    EXPECT_EQ(table.parameter_count(), 0u);  // building consumed the parameters

    table.set_session_id("abc");
    // With a session id set, the Sid line replaces both App and Ua.
    EXPECT_EQ(table.build_call("GetMyMsg", 4, 22),
              "CALL SOTP/2.0\nSid: abc\nCid: 4\nSign: 22\nApi: GetMyMsg\n");

    table.add_parameter(cgcParameter("Left", 1));
    BuildReport report;
    EXPECT_EQ(table.build_call("", 5, 1, &report), "");
    EXPECT_EQ(report.status, BuildStatus::EmptyName);
    // A refused build uses up the parameters as well, so Left cannot slip into the next call.
    EXPECT_EQ(table.parameter_count(), 0u);
}

TEST(SotpBuild, RefusesTextBeyondTheLimitsInsteadOfCutting) {
    SotpCallTable2 table;
    table.set_session_id("s");
    BuildReport report;

    // One block over its own limit.
    table.add_parameter(cgcParameter("Message", std::string(1990, 'x')));
    // The value alone has 1990 bytes, but its Pv line adds 30 and the closing LF one more, which
    // makes a block of 2021.
    EXPECT_EQ(table.build_call("LogisticInfoSend", 1, 7, &report), "");
    EXPECT_EQ(report.status, BuildStatus::TooLong);
    EXPECT_EQ(table.parameter_count(), 0u);

    // Blocks within their limit that together reach the message limit exactly, then
    // one byte more. The header takes 43 bytes, blocks A and B 924 and 624, block C
    // 24 plus its value: 384 value bytes make 1999. Chinese counts two bytes each.
    std::string chinese;
    // These 92 characters are 184 bytes in GBK but 276 in UTF-8. With the 200 letters they give
    // the 384 needed, so the exact fit below works only if sizes are taken after conversion.
    for (int i = 0; i < 92; ++i) chinese += "货";
    // The empty tail hits the limit exactly; the extra "z" makes 2000 bytes and must be refused
    // whole, not cut.
    for (const std::string& tail : {std::string(), std::string("z")}) {
        table.add_parameter(cgcParameter("A", std::string(900, 'x')));
        table.add_parameter(cgcParameter("B", std::string(600, 'y')));
        table.add_parameter(cgcParameter("C", std::string(200, 'z') + chinese + tail));
        std::string text = table.build_call("X", 3, 1, &report);
        if (tail.empty()) {
            EXPECT_EQ(report.status, BuildStatus::Built);
            EXPECT_EQ(text.size(), SotpCallTable2::kMaxCallMessage);
        } else {
            EXPECT_EQ(report.status, BuildStatus::TooLong);
            EXPECT_EQ(text, "");
        }
    }

    // The OPEN text would have 127 bytes, which a call could hold, so opening is held to a tighter
    // limit.
    table.set_app_name(std::string(100, 'L'));
    EXPECT_EQ(table.build_open(&report), "");
    EXPECT_EQ(report.status, BuildStatus::TooLong);
}

TEST(SotpBuild, ReportsCharactersGbkLacks) {
    SotpCallTable2 table;
    table.set_session_id("s");
    table.add_parameter(cgcParameter("Message", "货😀"));
    BuildReport report;
    std::string text = table.build_call("X", 1, 1, &report);
    // A character that GBK lacks does not stop the build. It is sent as a one-byte "?" and counted
    // in the report, so the length here is 2 + 1 = 3.
    EXPECT_EQ(report.status, BuildStatus::Built);
    EXPECT_EQ(report.unmappable_characters, 1u);
    EXPECT_NE(text.find("pl=3\n" + gbk("货") + "?\n"), std::string::npos);
}

TEST(SotpBuild, CallsFromManyThreadsNeverMixOrShareACid) {
    SotpCallTable2 table;
    table.set_session_id("s");
    constexpr int kThreads = 4, kCalls = 300;
    // Sized before the threads start and never resized, and each thread appends only to its own
    // inner vector, so the results need no lock.
    std::vector<std::vector<std::string>> texts(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kCalls; ++i) {
                // The parameters wait inside the shared table until build_call takes them. Without
                // the lock held over all three calls, one thread's build could carry off another's
                // parameters.
                auto lock = table.lock_call();
                table.add_parameter(cgcParameter("Thread", t));
                table.add_parameter(cgcParameter("Call", i));
                texts[t].push_back(table.build_call("Op", table.next_call_id(), 1));
            }
        });
    }
    for (auto& thread : threads) thread.join();
    std::set<std::int32_t> cids;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kCalls; ++i) {
            CPPSotp2 message;
            ASSERT_TRUE(message.parse(texts[t][i]));
            EXPECT_EQ(message.parameter_count(), 2u);
            EXPECT_EQ(message.get_int("Thread"), t);
            EXPECT_EQ(message.get_int("Call"), i);
            // The Cid is cut out of the raw text; 5 is the length of "Cid: ".
            auto cid_at = texts[t][i].find("Cid: ");
            cids.insert(std::stoi(texts[t][i].substr(cid_at + 5)));
        }
    }
    // 1200 distinct numbers with 1 as the smallest and 1200 as the largest leave no gap and no
    // repeat.
    EXPECT_EQ(cids.size(), static_cast<std::size_t>(kThreads * kCalls));
    EXPECT_EQ(*cids.begin(), 1);
    EXPECT_EQ(*cids.rbegin(), kThreads * kCalls);
}

TEST(SotpParse, SessionAnswers) {
    CPPSotp2 m;
    ASSERT_TRUE(m.parse("OPEN SOTP/2.0 0\nCid: 1\nSid: 7f3a\n"));
    EXPECT_TRUE(m.is_open());
    EXPECT_FALSE(m.is_call_message());
    EXPECT_TRUE(m.has_result());
    EXPECT_EQ(m.get_result(), 0);
    EXPECT_EQ(m.session_id(), "7f3a");

    ASSERT_TRUE(m.parse("OPEN SOTP/2.0\nCid: 1\nSid: 7f3a\n"));
    // An answer without a number after the version reads as result 0, just like a success;
    // has_result tells them apart. The object is reused, so the flag of the parse before must be
    // gone.
    EXPECT_FALSE(m.has_result());
    EXPECT_EQ(m.get_result(), 0);

    ASSERT_TRUE(m.parse("ACTIVE SOTP/2.0 -103\nCid: 9\nSid: \n"));
    EXPECT_EQ(m.method(), SotpMethod::Active);
    EXPECT_EQ(m.get_result(), -103);
    EXPECT_EQ(m.session_id(), "");

    // Blanks and tabs before the keyword are skipped.
    ASSERT_TRUE(m.parse(" \tCLOSE SOTP/2.0 0\n"));
    EXPECT_EQ(m.method(), SotpMethod::Close);
    ASSERT_TRUE(m.parse("CALLBACK SOTP/2.0 0\n"));  // a prefix test
    EXPECT_EQ(m.method(), SotpMethod::Call);
}

TEST(SotpParse, RejectsWhatIsNotAMessage) {
    CPPSotp2 m;
    const char* rejected[] = {
        "",
        "CALL SOTP/1.0 0\n",
        "call SOTP/2.0 0\n",  // keywords are case-sensitive
        "HELLO SOTP/2.0 0\n",
        "CALL SOTP/2.0 0",  // no LF after the version
    };
    for (const char* text : rejected) EXPECT_FALSE(m.parse(text)) << text;
    // A NUL ends the text before the version.
    EXPECT_FALSE(m.parse(std::string("CALL \0SOTP/2.0 0\n", 17)));
}

TEST(SotpParse, HeaderLinesAndParameterBlocks) {
    CPPSotp2 m;
    // Message holds a line feed inside its value, so a value has to be read by its pl= count and
    // not up to the end of the line: 4 + 1 + 4 = 9 bytes.
    const std::string text =
        "CALL SOTP/2.0 0\nCid: 12\nSign: 2\n"
        "Pv: Message;pt=string;pl=9\n" +
        gbk("货源\n车源") +
        "\n"
        "Pv: LineNum;pt=int;pl=2\n29\n"
        "Pv: A;pt=string;pl=1\n1\n"
        "Pv: A;pt=string;pl=1\n2\n"
        "  Sign: 10\n"
        "Api: ignored\n"
        "Pv: broken line without markers\n"
        "Pv: NoLength;pt=int\n"
        "Pv: Flag;pt=boolean;pl=4\ntrue\n";
    ASSERT_TRUE(m.parse(text));
    EXPECT_EQ(m.get_sign(), 10);  // a later Sign line overwrites
    EXPECT_EQ(m.get_string("Message"), "货源\n车源");
    EXPECT_EQ(m.get_int("LineNum"), 29);
    // Both A blocks are kept, and the getter returns the first.
    EXPECT_EQ(m.get_string("A"), "1");
    EXPECT_TRUE(m.get_boolean("Flag"));
    // Message, LineNum, A twice and Flag. The Api line and the two incomplete Pv lines are passed
    // over without ending the parse, since Flag comes after them.
    EXPECT_EQ(m.parameter_count(), 5u);
}

TEST(SotpParse, StopsSafelyOnMalformedBlocks) {
    struct Case {
        std::string text;
        std::size_t parameters;
        std::int32_t sign;
    } const cases[] = {
        // The value is followed by a byte other than LF: kept, then parsing ends.
        {"CALL SOTP/2.0 0\nPv: A;pt=string;pl=3\nabcXSign: 5\n", 1, 0},
        // A Sign line without its LF at the end of the text is not read.
        {"CALL SOTP/2.0 0\nSign: 7", 0, 0},
        // Negative, overlong and clamped lengths end the parse without reading outside.
        {"CALL SOTP/2.0 0\nPv: A;pt=string;pl=-1\nabc\nSign: 5\n", 0, 0},
        {"CALL SOTP/2.0 0\nPv: A;pt=string;pl=5\nabc\n", 0, 0},
        {"CALL SOTP/2.0 0\nPv: A;pt=string;pl=99999999999\nabc\n", 0, 0},
        // A value that ends exactly at the end of the text is taken.
        {"CALL SOTP/2.0 0\nPv: A;pt=string;pl=3\nabc", 1, 0},
        // A NUL inside ends the text: the value behind it is out of reach.
        {std::string("CALL SOTP/2.0 0\nSign: 3\nPv: A;pt=string;pl=3\na\0c\n", 43), 0, 3},
        // CR before LF stays in the value and does not break the number.
        {"CALL SOTP/2.0 0\r\nSign: 4\r\n", 0, 4},
    };
    for (const auto& c : cases) {
        CPPSotp2 m;
        // parse answers true once the first line is accepted. Trouble further down only limits
        // what is collected, so callers cannot take true to mean that the whole text was read.
        EXPECT_TRUE(m.parse(c.text));
        EXPECT_EQ(m.parameter_count(), c.parameters) << c.text;
        EXPECT_EQ(m.get_sign(), c.sign) << c.text;
    }
}

// The dispatcher parses every message into one object: each parse must leave it
// exactly as a fresh object would be, whatever came before.
TEST(SotpParse, AnObjectParsedAgainReadsLikeAFreshOne) {
    // The order makes leftovers visible: parameter counts go up and down, LineNum changes from int
    // to string, a result and a session id are followed by texts without them, and one text is
    // rejected.
    const std::string texts[] = {
        "CALL SOTP/2.0 0\nSign: 10\nPv: Message;pt=string;pl=4\n" + gbk("货源") +
            "\nPv: LineNum;pt=int;pl=2\n29\nPv: Z;pt=float;pl=3\n2.5\n",
        "OPEN SOTP/2.0 -103\nSid: " + gbk("会话") + "\n",
        "CALL SOTP/2.0 0\nPv: LineNum;pt=string;pl=5\nabcde\nPv: B;pt=boolean;pl=4\ntrue\n"
        "Pv: A;pt=int;pl=1\n7\nPv: A;pt=int;pl=1\n8\n",
        "not a message",
        "CALL SOTP/2.0 0\nPv: " + gbk("名字") + ";pt=string;pl=1\nx\n",
        "ACTIVE SOTP/2.0 0\n",
    };
    // Puts everything readable from a message into one string, so that a single comparison covers
    // it. The lookups by name at the end are there because they could go wrong even when the
    // listed items are right.
    const auto state = [](const CPPSotp2& m) {
        std::string s = std::to_string(m.get_result()) + "|" + std::to_string(m.get_sign()) + "|" +
                        std::to_string(m.has_result()) + std::to_string(m.is_open()) +
                        std::to_string(static_cast<int>(m.method())) + "|" + m.session_id();
        for (const cgcParameter& p : m.parameters().items()) {
            s += "|" + p.name() + ":" + std::string(parameter_type_name(p.type())) + "=" +
                 p.to_text();
        }
        return s + "|" + std::to_string(m.parameter_count()) + "|" + m.get_string("LineNum") + "|" +
               std::to_string(m.get_int("A"));
    };
    CPPSotp2 reused;
    // The second round lets the first text follow the last one, a change of content that one pass
    // would miss.
    for (int round = 0; round < 2; ++round) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(text);
            CPPSotp2 fresh;
            // The return values must agree too; for the rejected text, the state compared next is
            // the one a failed parse leaves.
            EXPECT_EQ(reused.parse(text), fresh.parse(text));
            EXPECT_EQ(state(reused), state(fresh));
        }
    }
    ASSERT_TRUE(reused.parse(texts[4]));
    EXPECT_EQ(reused.get_string("名字"), "x");  // a GBK name is read by its UTF-8 form
}

TEST(SotpRoundTrip, BuiltCallParsesBackWithUtf8Values) {
    SotpCallTable2 table;
    table.set_session_id("s1");
    table.add_parameter(cgcParameter("Message", "上海->北京 货源 10吨\n急"));
    table.add_parameter(cgcParameter("CityID", 571));
    table.add_parameter(cgcParameter::floating("Weight", 2.5));
    table.add_parameter(cgcParameter::boolean("Traded", false));
    table.add_parameter(cgcParameter::time("SendTime", 1700000000));
    const std::string text = table.build_call("LogisticInfoSend", table.next_call_id(), 7);
    // The length must be the GBK width of the value; its UTF-8 size would be larger and the parser
    // would read past the value.
    EXPECT_NE(text.find("Pv: Message;pt=string;pl=" +
                        std::to_string(gbk_width("上海->北京 货源 10吨\n急")) + "\n"),
              std::string::npos);
    CPPSotp2 m;
    ASSERT_TRUE(m.parse(text));
    // A call built here has no number after the version, so a result is absent, not 0.
    EXPECT_FALSE(m.has_result());
    EXPECT_EQ(m.get_sign(), 7);
    EXPECT_EQ(m.session_id(), "s1");
    EXPECT_EQ(m.get_string("Message"), "上海->北京 货源 10吨\n急");
    EXPECT_EQ(m.get_int("CityID"), 571);
    EXPECT_DOUBLE_EQ(m.get_double("Weight"), 2.5);
    EXPECT_FALSE(m.get_boolean("Traded"));
    // SendTime travels as "time", the type whose 64-bit value is read directly.
    EXPECT_EQ(m.get_bigint("SendTime"), 1700000000);
}

}  // namespace
}  // namespace kemo
