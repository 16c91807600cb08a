// The web back end over HTTP, and the administration that tests and demos use.

#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "clientcomm/md5.h"
#include "dev_server.h"
#include "server_fixture.h"
#include "server_options.h"

namespace kemo::testing {
namespace {

// Runs a development server inside the test process and checks it from outside, over loopback
// HTTP. Most tests share a fixture that owns a data folder, a server on that folder and an HTTP
// client for its port. Where an answer depends on a session, a TestClient logs in first on the
// server's other port, and the effect of a request is then read from the messages that client
// receives. JSON answers pass through one helper that records a failure when the body doesn't
// parse, and administration requests must carry the server's token before they act.
Json::Value parse_json(const std::string& body) {
    Json::Value v;
    Json::CharReaderBuilder b;
    std::string errors;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    EXPECT_TRUE(r->parse(body.data(), body.data() + body.size(), &v, &errors)) << body;
    return v;
}

// Each test gets a new fixture object, so sessions, stored reports and administration changes made
// by one test don't reach the next.
class WebBackendTest : public ::testing::Test {
  protected:
    // The client asks the running server for its port, so no port number is fixed here.
    WebBackendTest() : server(dir.path()), http("127.0.0.1", server.http_port()) {}

    // The result is empty only when no HTTP answer came at all. A 404 still gives a result, which
    // is why tests can read its status.
    httplib::Result get(const std::string& path) { return http.Get(path.c_str()); }

    // The order of these three members matters: the server is built on the folder's path and the
    // client on the server's port. They are destroyed in reverse, so the folder outlives the
    // server that uses it.
    TempDir dir;
    TestServer server;
    httplib::Client http;
};

TEST_F(WebBackendTest, SideServicesServeTheirDocuments) {
    // The city is 杭州 in percent-encoded UTF-8, three bytes for each character. The same parameters
    // go to several services below.
    const std::string query = "uid=demo&city=%E6%9D%AD%E5%B7%9E&s=00010002000300040000ABCD";
    auto logo = get("/getLoginLogo.aspx?" + query);
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->status, 200);
    // Searching backwards from position 0 can match only at position 0, so this is a test of how
    // the body starts.
    EXPECT_EQ(logo->body.rfind("iVBORw0KGgo", 0), 0u);  // a PNG in Base64, not an HTML page

    auto apps = parse_json(get("/GetMyAppText.aspx?ver=2&" + query)->body);
    ASSERT_TRUE(apps.isArray());
    ASSERT_GE(apps.size(), 4u);
    // The titles are collected first because their order in the answer is left free.
    std::set<std::string> titles;
    for (const auto& app : apps) {
        EXPECT_TRUE(app["id"].isInt());
        titles.insert(app["text"].asString());
        // The name must still stand in the link as literal text; the service hands it on without
        // putting the account in its place.
        EXPECT_NE(app["url"].asString().find("KEMO_USERNAME"), std::string::npos);
        // Links lead back to the address the client used.
        EXPECT_EQ(app["url"].asString().rfind(
                      "http://127.0.0.1:" + std::to_string(server.http_port()) + "/apps/", 0),
                  0u);
    }
    // Only presence is required, so the menu may grow beyond these four without breaking the test.
    for (const char* t : {"三证查询", "网上车库", "我的车队", "专线查询"})
        EXPECT_TRUE(titles.contains(t)) << t;

    auto ads = parse_json(get("/GetADTextv2.aspx?ver=2&" + query)->body);
    EXPECT_EQ(ads["MainTitle"].asString(), "杭州物流信息交易中心");
    // A multiset keeps repeats, and its comparison is case-sensitive: two "footer" items and one
    // "Footer" are three entries under two keys. The comparison below therefore fixes the number
    // of items at six.
    std::multiset<std::string> positions;
    int without_link = 0;
    for (const auto& item : ads["TextAD"]) {
        positions.insert(item["pos"].asString());
        EXPECT_TRUE(item["color"].isInt());
        EXPECT_FALSE(item["text"].asString().empty());
        without_link += item["link"].asString().empty() ? 1 : 0;
    }
    // Both strips, and two positions that belong to neither.
    EXPECT_EQ(positions,
              (std::multiset<std::string>{"top", "top", "footer", "footer", "Footer", "bottom"}));
    EXPECT_GE(without_link, 2);

    auto popups = parse_json(get("/loginpopupad.aspx?" + query)->body);
    ASSERT_TRUE(popups.isArray());
    ASSERT_FALSE(popups.empty());
    EXPECT_FALSE(popups[0]["title"].asString().empty());
    EXPECT_FALSE(popups[0]["Content"].asString().empty());
    EXPECT_TRUE(popups[0]["AutoClose"].isBool());
    // The first popup was just shown to have a title, so the single one without a title has to
    // come later in the list.
    int untitled = 0;
    for (const auto& popup : popups) untitled += popup["title"].asString().empty() ? 1 : 0;
    EXPECT_GE(popups.size(), 3u);
    EXPECT_EQ(untitled, 1);

    // Error pages instead of the picture for two accounts, in either case.
    for (const char* user : {"nantong", "sheng"}) {
        // The status stays 200 for these accounts, so a client can tell the error page from a
        // picture only by the body.
        auto page = get(std::string("/getLoginLogo.aspx?uid=") + user + "&city=x&s=0");
        ASSERT_TRUE(page) << user;
        EXPECT_EQ(page->status, 200) << user;
        std::string start = page->body.substr(0, 6);
        // The cast comes first because tolower is undefined for negative values, which a plain
        // char can hold for bytes above 127.
        for (char& c : start) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(start, "<html>") << user;
    }

    // The request reports build 66 and the manifest names 66 too, yet it still has to carry a
    // download address.
    auto manifest = parse_json(get("/Update.aspx?appid=X&uid=demo&ver=1.0.6.5&vercode=66")->body);
    EXPECT_EQ(manifest["VerCode"].asInt(), 66);  // no newer build
    EXPECT_FALSE(manifest["url"].asString().empty());

    auto trust = parse_json(get("/UserTrust/trustProcess.aspx?uid=1001")->body);
    // JsonCpp's isDouble also accepts whole numbers, so a rating sent as 5 passes as well as 4.5.
    EXPECT_TRUE(trust["star"].isDouble());
    EXPECT_GE(trust["star"].asDouble(), 0.0);
    EXPECT_LE(trust["star"].asDouble(), 5.0);
    EXPECT_TRUE(trust["phone"].isString());

    for (const char* page :
         {"/advleft.aspx?uid=demo&city=x", "/advfull.aspx", "/tools/map.aspx",
          "/tools/odograph.aspx", "/login.aspx?useraccount=demo&password=X&nav=7",
          "/UserTrust/trustDemo.aspx?uid=3",
          "/tms/BgManage/Defalut.aspx?type=3&uid=1&gid=2&cid=3&id=4&pwd=AB"}) {
        auto r = get(page);
        ASSERT_TRUE(r) << page;
        EXPECT_EQ(r->status, 200) << page;
        EXPECT_NE(r->body.find("<html>"), std::string::npos) << page;
    }
}

// The map and odograph pages under the same path are served in the test above, so the 404 here
// belongs to this name and not to the folder.
TEST_F(WebBackendTest, OnlyTheToolMenuPagesExist) {
    EXPECT_EQ(get("/tools/weather.aspx")->status, 404);
}

TEST_F(WebBackendTest, PagesEscapeWhatTheyEcho) {
    auto r = get("/apps/cert.aspx?user=%3Cscript%3Ealert(1)%3C%2Fscript%3E");
    ASSERT_TRUE(r);
    // Both checks are needed: a page that dropped the user name would pass the first, and only the
    // second proves that it was echoed in escaped form.
    EXPECT_EQ(r->body.find("<script>"), std::string::npos);
    EXPECT_NE(r->body.find("&lt;script&gt;"), std::string::npos);
}

// The title of an application page for `query`.
std::string app_title(httplib::Client& http, const std::string& query) {
    auto r = http.Get(("/apps/cert.aspx?" + query).c_str());
    // A failed request becomes a readable text, so the caller's comparison reports it and the
    // empty result is never dereferenced.
    if (!r || r->status != 200) return "(no page)";
    // The 7 is the length of "<title>", which moves the start past the tag; the length of the
    // slice is the distance from there to the closing tag.
    const auto from = r->body.find("<title>") + 7;
    return r->body.substr(from, r->body.find("</title>") - from);
}

// The page title is a compact verdict, with one word for each parameter: none when it is absent,
// ok or wrong when it was compared. Comparing the whole title also catches a change in a parameter
// the step wasn't about.
TEST_F(WebBackendTest, ApplicationPagesCheckWhatArrivedAgainstTheLogin) {
    // Before any login only the user id can be right.
    EXPECT_EQ(app_title(http, "user=demo&uid=1001&pwd=" + md5_hex_upper("demo123")),
              "cert user=demo uid=ok pwd=wrong sid=none key=none r=none");
    // This login changes the verdicts: the same digest that was wrong above is ok from here on,
    // and there are now a session id and a client key to compare with.
    TestClient c(server.sotp_port(), "demo");
    const std::string digest = md5_hex_upper("demo123");
    const std::string all = "user=demo&uid=1001&pwd=" + digest + "&sid=" + c->get_session_id() +
                            "&key=" + c->get_client_key();
    // The literal name sent unreplaced is reported as placeholder, while another value, as in the
    // next check, is reported only as set.
    EXPECT_EQ(app_title(http, all + "&r=KEMO_RANDOM"),
              "cert user=demo uid=ok pwd=ok sid=ok key=ok r=placeholder");
    EXPECT_EQ(app_title(http, all + "&r=0001000200030004000000FF"),
              "cert user=demo uid=ok pwd=ok sid=ok key=ok r=set");
    // Another account's values, a wrong digest, nothing at all.
    EXPECT_EQ(app_title(http, "user=demo2&uid=1001&pwd=" + digest + "&sid=" + c->get_session_id()),
              "cert user=demo2 uid=wrong pwd=wrong sid=wrong key=none r=none");
    // The user id is still right here, which shows that the parameters are judged one by one and a
    // wrong digest doesn't spoil the rest.
    EXPECT_EQ(app_title(http, "user=demo&uid=1001&pwd=00&sid=x&key=y"),
              "cert user=demo uid=ok pwd=wrong sid=wrong key=wrong r=none");
    EXPECT_EQ(app_title(http, ""), "cert user=none uid=none pwd=none sid=none key=none r=none");
    // The secrets are confirmed, never shown back.
    auto page = http.Get(("/apps/cert.aspx?" + all).c_str());
    ASSERT_TRUE(page);
    // The request held the right digest and key, so finding either in the page would mean that it
    // was copied from the request or the session.
    EXPECT_EQ(page->body.find(digest), std::string::npos);
    EXPECT_EQ(page->body.find(c->get_client_key()), std::string::npos);
}

TEST(WebBackendPartner, ThePartnerServerRunsOnItsOwnPort) {
    ServerOptions options;
    options.sotp_port = 0;
    options.probe_port = 0;
    options.http_port = 0;
    // The option has three meanings to keep apart: unset means no partner server, 0 means a free
    // port chosen at start, and the chosen port is read back from the server afterwards.
    options.partner_port = 0;
    options.history = 0;
    DevServer server(options);
    server.start();
    ASSERT_NE(server.partner_port(), 0);
    ASSERT_NE(server.partner_port(), server.http_port());
    httplib::Client partner("127.0.0.1", server.partner_port());
    {
        // The account has to be logged in for its digest to be judged ok. The enclosing block ends
        // the client before the server is stopped.
        TestClient c(server.sotp_port(), "yangzhou");
        auto r = partner.Get(
            ("/login.aspx?useraccount=yangzhou&password=" + md5_hex_upper("demo123") + "&nav=7")
                .c_str());
        ASSERT_TRUE(r);
        EXPECT_NE(r->body.find("<title>partner nav=7 user=yangzhou pwd=ok</title>"),
                  std::string::npos);
        // The session is still open, so only the password differs in kind from the request before;
        // nav is passed through to the title as it came.
        r = partner.Get("/login.aspx?useraccount=yangzhou&password=ABC&nav=5");
        ASSERT_TRUE(r);
        EXPECT_NE(r->body.find("<title>partner nav=5 user=yangzhou pwd=wrong</title>"),
                  std::string::npos);
        // Only the login page is there.
        EXPECT_EQ(partner.Get("/GetMyAppText.aspx")->status, 404);
    }
    server.stop();
    // Without the option there is none.
    options.partner_port.reset();
    DevServer plain(options);
    plain.start();
    // Here 0 is the answer for "no partner server", unlike the 0 in the options above.
    EXPECT_EQ(plain.partner_port(), 0);
    plain.stop();
}

TEST_F(WebBackendTest, CrashReportsAreStoredUnderTheDataFolder) {
    // The length is given because the fifth byte is zero: built from the literal alone, the string
    // would end after "MDMP". The zero and the 0xff byte also show that the upload is kept as
    // binary.
    const std::string dump("MDMP\x00\x01\x02\xff", 8);
    // The last item is the upload itself, and its file name tries to climb two folders up. The
    // fields before it are plain form values with neither file name nor content type.
    httplib::MultipartFormDataItems form = {
        {"UserName", "demo", "", ""},
        {"FileName", "KemoClient.dmp", "", ""},
        {"Serial", "1.0.6.5", "", ""},
        {"filedata", dump, "../../KemoClient.dmp", "application/octet-stream"},
    };
    auto r = http.Post("/report.ashx", form);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    const auto folder = std::filesystem::path(dir.path()) / "reports";
    int dumps = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Other files may lie beside the dump; only those with this extension are counted and
        // compared.
        if (entry.path().extension() != ".dmp") continue;
        ++dumps;
        // Binary mode keeps the bytes as stored on platforms where text mode would translate them.
        std::ifstream in(entry.path(), std::ios::binary);
        std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(stored, dump);
    }
    EXPECT_EQ(dumps, 1);
    // From the reports folder, "../../KemoClient.dmp" leads to the parent of the data folder. That
    // is the place where the file would be if the name sent by the client were used as a path.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.path()).parent_path() /
                                         "KemoClient.dmp"));

    // A form with fields but no upload is refused, so an answer of 200 stands for a stored dump.
    auto no_file =
        http.Post("/report.ashx", httplib::MultipartFormDataItems{{"UserName", "x", "", ""}});
    ASSERT_TRUE(no_file);
    EXPECT_EQ(no_file->status, 400);
}

TEST_F(WebBackendTest, DownloadsComeFromTheSyslogFolderOnly) {
    // The stream is a temporary, destroyed at the end of this statement, so the file is written
    // and closed before the request. Opening it doesn't create folders: syslog must already exist
    // once the server is up.
    std::ofstream(std::filesystem::path(dir.path()) / "syslog" / "libwef.dll", std::ios::binary)
        << "WEF";
    auto r = get("/syslog/libwef.dll");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "WEF");
    auto outside = get("/syslog/../notices.db");
    ASSERT_TRUE(outside);
    // Which refusal comes back is left open; what counts is that a path leading out of the folder
    // isn't served.
    EXPECT_NE(outside->status, 200);
    EXPECT_EQ(get("/syslog/missing.exe")->status, 404);
}

// Any web page of the machine can post a form to a loopback port: the administration
// acts only for requests with this start's token, and never for another site's pages.
TEST_F(WebBackendTest, AdministrationNeedsTheTokenOfThisStart) {
    const std::string token = server.admin_token();
    EXPECT_EQ(token.size(), 32u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    const std::string own = "http://127.0.0.1:" + std::to_string(server.http_port());
    // The two ways to send the token and the origin vary independently, so a case can combine a
    // right token with a foreign page.
    struct Case {
        const char* label;
        std::string header_token;  // empty: no header
        std::string field_token;   // empty: no form field
        std::string origin;        // empty: no Origin header
        bool allowed;
    };
    // Near misses are derived from the real token. Dropping its first character leaves 31 of 32.
    // The form case replaces that character by "1" if it is "0" and by "0" otherwise, so it has
    // the right length but surely differs. An origin on the same host with another port counts as
    // foreign.
    const Case cases[] = {
        {"no token", "", "", "", false},
        {"wrong token", std::string(32, '0'), "", "", false},
        {"token with a character less", token.substr(1), "", "", false},
        {"wrong token in the form", "", (token[0] == '0' ? "1" : "0") + token.substr(1), "", false},
        {"right token from another site's page", token, "", "http://evil.example", false},
        {"right token from another port of this host", token, "", "http://127.0.0.1:1", false},
        {"right token from an opaque page", token, "", "null", false},
        {"form from another site with the right token", "", token, "http://evil.example", false},
        {"right token", token, "", "", true},
        {"right token from this server's page", token, "", own, true},
        {"right token in the form", "", token, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts with probes on and asks to turn them off, so the flag afterwards tells
        // whether the request acted. Without this reset, an allowed case would leave it off for
        // the next one.
        server.info().set_probes_enabled(true);
        httplib::Headers headers;
        if (!c.header_token.empty()) headers.emplace("X-Kemo-Admin-Token", c.header_token);
        if (!c.origin.empty()) headers.emplace("Origin", c.origin);
        httplib::Params form{{"enabled", "0"}};
        if (!c.field_token.empty()) form.emplace("token", c.field_token);
        auto answer = http.Post("/admin/probes", headers, form);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.allowed ? 200 : 403);
        // A refused request changed nothing.
        EXPECT_EQ(server.info().probes_enabled(), !c.allowed);
        // Cases with a form token are left out, since the GET would then carry no token and be
        // refused even where the POST is allowed.
        if (c.field_token.empty()) {  // a GET has no form to carry it
            auto stats = http.Get("/admin/stats", headers);
            ASSERT_TRUE(stats);
            EXPECT_EQ(stats->status, c.allowed ? 200 : 403);
        }
    }
    server.info().set_probes_enabled(true);
    // Each start makes a token of its own.
    TestServer other;
    EXPECT_NE(other.admin_token(), token);
}

TEST_F(WebBackendTest, AdministrationReachesTheSessions) {
    // As a default header the token goes with every later request of this client, including those
    // made through get().
    http.set_default_headers({{"X-Kemo-Admin-Token", server.admin_token()}});
    TestClient c(server.sotp_port(), "demo");
    ASSERT_TRUE(c->CityChange("杭州", 0));
    // Waiting here puts the answer to the city change before the publication below, whose live
    // notice the client is expected to receive.
    c.wait_sign(3);

    auto notice = http.Post(
        "/admin/notice",
        httplib::Params{{"account", "demo"}, {"title", "系统通知"}, {"content", "今晚十点维护"}});
    ASSERT_TRUE(notice);
    // The number is how many sessions the notice reached: one, as only this client is logged in to
    // the account.
    EXPECT_EQ(parse_json(notice->body)["sessions"].asInt(), 1);
    Seen popup = c.wait_sign(16);
    EXPECT_EQ(popup.title, "系统通知");
    EXPECT_EQ(popup.content, "今晚十点维护");

    auto published = http.Post("/admin/publish", httplib::Params{{"account", "demo2"},
                                                                 {"city", "杭州"},
                                                                 {"type", "2"},
                                                                 {"message", "9.6米高栏车求货"},
                                                                 {"phone", "13700000000"}});
    ASSERT_TRUE(published);
    EXPECT_TRUE(parse_json(published->body)["GlobalID"].isInt());
    Seen live = c.wait_sign(10);
    EXPECT_EQ(live.message, "9.6米高栏车求货");
    // The notice carries the id of demo2, the account named in the form, although that account has
    // no session at this point.
    EXPECT_EQ(live.user_id, 1002);
    EXPECT_EQ(
        http.Post("/admin/publish", httplib::Params{{"city", "无此城"}, {"message", "x"}})->status,
        400);

    // Dropping every connection: the client reconnects and logs in again by itself.
    ASSERT_TRUE(http.Post("/admin/drop", httplib::Params{}));
    // Two messages of sign 1 are expected in all: one from the first login and one from the login
    // after the drop.
    EXPECT_EQ(c.handler().wait_for(sign_is(1), 2).size(), 2u);

    ASSERT_TRUE(http.Post("/admin/elsewhere", httplib::Params{{"account", "demo"}}));
    c.wait_sign(14);
    // Logged out now: a reason reaches nobody.
    auto offline =
        http.Post("/admin/offline", httplib::Params{{"account", "demo"}, {"reason", "x"}});
    EXPECT_EQ(parse_json(offline->body)["sessions"].asInt(), 0);

    // A second account is used because the first has just been logged out; with a session present,
    // the same request reports 1 and its reason arrives.
    TestClient d(server.sotp_port(), "demo2");
    offline =
        http.Post("/admin/offline", httplib::Params{{"account", "demo2"}, {"reason", "帐号到期"}});
    EXPECT_EQ(parse_json(offline->body)["sessions"].asInt(), 1);
    EXPECT_EQ(d.wait_sign(15).reason, "帐号到期");

    auto stats = parse_json(get("/admin/stats")->body);
    EXPECT_GE(stats["published"].asInt(), 1);
    EXPECT_GE(stats["connections"].asInt(), 2);
}

// A day's load: a flood taken in turn across cities, the record of what reached one
// session, and that session's connection closed after what was queued to it.
TEST_F(WebBackendTest, FloodAcrossCitiesAndTheRecordOfASession) {
    http.set_default_headers({{"X-Kemo-Admin-Token", server.admin_token()}});
    TestClient c(server.sotp_port(), "demo");
    ASSERT_TRUE(c->CityChange("杭州", 0));
    c.wait_sign(3);
    EXPECT_EQ(http.Post("/admin/watch", httplib::Params{{"account", "无此人"}})->status, 400);
    auto watch = http.Post("/admin/watch", httplib::Params{{"account", "demo"}});
    ASSERT_TRUE(watch);
    EXPECT_EQ(parse_json(watch->body)["watching"].asString(), "demo");

    struct Refused {
        const char* cities;
        const char* count;
    };
    // One unknown city refuses the whole list, even beside a known one. An empty list and a lone
    // comma both name no city, and a count of 0 is refused with a valid city.
    for (const Refused& r : {Refused{"杭州,无此城", "30"}, Refused{"", "30"}, Refused{",", "30"},
                             Refused{"杭州", "0"}}) {
        SCOPED_TRACE(r.cities);
        EXPECT_EQ(
            http.Post("/admin/flood",
                      httplib::Params{{"cities", r.cities}, {"count", r.count}, {"rate", "1000"}})
                ->status,
            400);
    }
    // Thirty notices over three cities make ten for each, so this client, which follows 杭州, should
    // see exactly ten.
    auto flood =
        http.Post("/admin/flood",
                  httplib::Params{{"cities", "杭州,宁波,温州"}, {"count", "30"}, {"rate", "1000"}});
    ASSERT_TRUE(flood);
    EXPECT_EQ(parse_json(flood->body)["flood"].asInt(), 30);
    // Each city has its turn: a third of them are 杭州's.
    std::vector<Seen> live = c.handler().wait_for(sign_is(10), 10);
    ASSERT_EQ(live.size(), 10u);
    // The client's tenth notice may come before the flood has ended: with the cities in listed
    // order it is the 28th of 30. Polling until none are left makes the published count below
    // exact. A hundred pauses of 20 ms keep the wait to about two seconds plus the requests.
    for (int i = 0; i < 100 && parse_json(get("/admin/stats")->body)["flood_left"].asInt() > 0;
         ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Json::Value record = parse_json(get("/admin/deliveries")->body);
    EXPECT_EQ(record["account"].asString(), "demo");
    EXPECT_EQ(record["published"].asInt(), 30);
    // The record must hold the same ten ids in the order the client received them, as the loop
    // below compares them position by position.
    ASSERT_EQ(record["live"].size(), 10u);
    for (Json::ArrayIndex i = 0; i < 10; ++i)
        EXPECT_EQ(record["live"][i].asInt(), live[i].global_id);

    // Nobody else's session, then this one: the client logs in again by itself.
    auto none = http.Post("/admin/drop", httplib::Params{{"account", "demo2"}});
    EXPECT_EQ(parse_json(none->body)["sessions"].asInt(), 0);
    auto dropped = http.Post("/admin/drop", httplib::Params{{"account", "demo"}});
    EXPECT_EQ(parse_json(dropped->body)["sessions"].asInt(), 1);
    // As in the test above, the second sign 1 proves the new login, and waiting for it ensures
    // that the publication below meets the new session.
    EXPECT_EQ(c.handler().wait_for(sign_is(1), 2).size(), 2u);
    // Not following after the new login: a notice into 杭州 is not queued to it.
    ASSERT_TRUE(http.Post("/admin/publish", httplib::Params{{"city", "杭州"}, {"message", "x"}}));
    // Still ten: the record outlives the dropped connection, and the notice just published adds
    // nothing to it.
    EXPECT_EQ(parse_json(get("/admin/deliveries")->body)["live"].size(), 10u);
}

}  // namespace
}  // namespace kemo::testing
