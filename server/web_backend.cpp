/*
 * Runs the HTTP side of the demonstration server: web pages, JSON lists, crash report uploads,
 * update manifests and administration calls that are passed on to InfoServer. start() sets limits,
 * registers the routes, binds the port and then lets the library's blocking listen loop run on a
 * thread of its own; a second server for the partner login page follows if it is configured.
 * Handlers run on the library's threads, not on the thread that called start(), and share the
 * configuration, the bound port and the report counter. stop() ends both servers and joins their
 * threads.
 */
#include "web_backend.h"

#include <httplib.h>
#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "clientcomm/sotp_vocabulary.h"
#include "info_server.h"
#include "text/split_keywords.h"

namespace kemo {
namespace {

// A small picture for the login window, as the Base64 text the client stores.
constexpr const char* kLoginLogo =
    "iVBORw0KGgoAAAANSUhEUgAAAGAAAAAgCAIAAABiouoDAAAAaklEQVR42u3XwQnAIBAEwKskLaaqFGU15p0EDPrQA2fZnw"
    "oyn+OiSjOBABCgJUDHWX479ipnAQECBAgQoMfpFe9+s/"
    "QOoORAyTi6fwsIECBAgHYGMuYBAQJkWbXNAwIECNCGQAIIEKAJuQHUaCeaFlHsaAAAAABJRU5ErkJggg==";

// The height the left panel's page asks the client for, in pixels.
constexpr int kLeftPanelHeight = 236;

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kHtml = "text/html; charset=utf-8";

std::string json_text(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

// Needed wherever text from a request goes into a page's body: "<b>" becomes "&lt;b&gt;". Going
// character by character keeps the "&" of a replacement from being escaped again, and the bytes of
// UTF-8 characters pass through unchanged.
std::string html_escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Escapes the title but inserts the body as it is, because the body is markup. A caller must
// therefore pass the title unescaped, or it would be escaped twice, and must run request text in
// the body through html_escape() itself.
std::string page(std::string_view title, std::string_view body) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + html_escape(title) +
           "</title><style>body{font-family:sans-serif;margin:16px;color:#333}"
           "h1{font-size:18px;color:#1e6fd9}td{padding:4px 8px}</style></head><body>" +
           std::string(body) + "</body></html>\n";
}

// Looks at the peer address of the connection, which the request's own text does not set. It
// accepts 127.x.x.x and the IPv6 address ::1.
bool loopback(const httplib::Request& request) {
    return request.remote_addr.starts_with("127.") || request.remote_addr == "::1";
}

// What arrived for KEMO_RANDOM: nothing, the placeholder itself (a tab leaves it), or a
// token.
std::string random_word(const std::string& value) {
    if (value.empty()) return "none";
    return value == "KEMO_RANDOM" ? "placeholder" : "set";
}

std::int32_t int_param(const httplib::Request& request, const char* name, std::int32_t fallback) {
    if (!request.has_param(name)) return fallback;
    try {
        // std::stoi throws both for text that does not start with a number and for one too large
        // for int; either way the fallback is returned. It stops at the first character that is no
        // digit, so "12abc" gives 12.
        return std::stoi(request.get_param_value(name));
    } catch (const std::exception&) {
        return fallback;
    }
}

// A steady rating for a user: 0 to 5 stars in halves.
double stars_for(std::int32_t uid) {
    if (uid <= 0) return 0;
    // The multiplication is unsigned so that it wraps instead of overflowing, and it scatters
    // neighbouring ids. For uid 1: 2654435761 >> 8 is 10368889, the remainder by 11 is 3, and the
    // result is 1.5 stars. Remainders 0 to 10 give 0 to 5 in halves.
    return static_cast<double>((static_cast<std::uint32_t>(uid) * 2654435761u >> 8) % 11) / 2.0;
}

void reply_json(httplib::Response& response, const Json::Value& value) {
    response.set_content(json_text(value), kJson);
}

}  // namespace

WebBackend::WebBackend(WebBackendConfig config, InfoServer& info)
    : config_(std::move(config)), info_(info), http_(std::make_unique<httplib::Server>()) {}

// Destroying a std::thread that is still joinable ends the program, so both threads have to be
// joined first.
WebBackend::~WebBackend() { stop(); }

std::string WebBackend::base_url(const httplib::Request& request) const {
    // Links point back the way the client came (the bound address may be 0.0.0.0); a Host
    // header with anything but host-name characters is ignored.
    const std::string host = request.get_header_value("Host");
    // Colon and brackets are allowed for ports and IPv6 addresses, so "[::1]:8888" passes while a
    // value with a slash, space or quote does not. The result is put into links, where such
    // characters would change their meaning.
    const bool plain = !host.empty() && host.size() < 256 &&
                       host.find_first_not_of(
                           "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                           "0123456789.-:[]") == std::string::npos;
    if (plain) return "http://" + host;
    // port_ is the port really bound, so the link also works when the configuration asked for port
    // 0.
    return "http://" + config_.bind_address + ":" + std::to_string(port_);
}

// Binding happens on the calling thread, so a port in use is thrown to the caller here and no
// listening thread exists yet. The routes are registered before listening begins because handlers
// are looked up without a lock while requests are served.
void WebBackend::start() {
    http_->set_payload_max_length(config_.max_report_bytes);
    http_->set_read_timeout(10, 0);
    http_->set_write_timeout(10, 0);
    add_routes();
    // Port 0 lets the system choose a free port. The choice is stored in port_ because base_url()
    // and the administration check need the real number.
    if (config_.port == 0) {
        int port = http_->bind_to_any_port(config_.bind_address);
        if (port <= 0) throw std::runtime_error("cannot bind the HTTP port");
        port_ = static_cast<std::uint16_t>(port);
    } else {
        if (!http_->bind_to_port(config_.bind_address, config_.port)) {
            throw std::runtime_error("cannot bind the HTTP port " + std::to_string(config_.port));
        }
        port_ = config_.port;
    }
    // Cleared before the thread starts; done afterwards, it could wipe out the thread's own signal
    // and leave the loop below waiting.
    listening_done_ = false;
    thread_ = std::thread([this] {
        http_->listen_after_bind();
        // Set when listening returns for whatever reason. Without it, a listen that fails at once
        // would keep is_running() false and start() would wait forever.
        listening_done_ = true;
    });
    // The library's stop() only reaches a server that is already listening: wait for that,
    // so that a stop right after start cannot miss it.
    while (!http_->is_running() && !listening_done_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Runs last, so if the partner port cannot be bound the exception leaves the main server
    // running until stop() or the destructor ends it.
    if (config_.partner_port) start_partner();
}

// Follows the same steps as start(), with a server, port, flag and thread of its own, and serves
// the login page alone. The configuration must hold a partner port, which start() checks before
// the call.
void WebBackend::start_partner() {
    partner_ = std::make_unique<httplib::Server>();
    partner_->set_read_timeout(10, 0);
    partner_->set_write_timeout(10, 0);
    partner_->Get("/login.aspx", [this](const httplib::Request& q, httplib::Response& r) {
        partner_login_page(q, r);
    });
    const std::uint16_t wanted = *config_.partner_port;
    if (wanted == 0) {
        const int port = partner_->bind_to_any_port(config_.bind_address);
        if (port <= 0) throw std::runtime_error("cannot bind the partner port");
        partner_port_ = static_cast<std::uint16_t>(port);
    } else {
        if (!partner_->bind_to_port(config_.bind_address, wanted)) {
            throw std::runtime_error("cannot bind the partner port " + std::to_string(wanted));
        }
        partner_port_ = wanted;
    }
    partner_done_ = false;
    partner_thread_ = std::thread([this] {
        partner_->listen_after_bind();
        partner_done_ = true;
    });
    // Waits for the same reason as start(): a stop() that comes before listening has begun would
    // have no effect, and the join would then hang.
    while (!partner_->is_running() && !partner_done_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// May be called repeatedly, or without a start(), because a thread that was not started or was
// already joined is not joinable. For each server the library is told to stop first, which makes
// the listen call return; joining before that would wait forever. Do not call it from a request
// handler, since the listening thread waits for running handlers before it ends.
void WebBackend::stop() {
    if (partner_thread_.joinable()) {
        partner_->stop();
        partner_thread_.join();
    }
    if (thread_.joinable()) {
        http_->stop();
        thread_.join();
    }
}

// Shows which partner tab was opened and whether the password digest fits the account. Session id
// and key are passed empty because this page does not receive them, and just password_ok is used
// from the answer. Without parameters the title reads "partner nav=none user=none pwd=none". User
// and nav are escaped in the body here and in the title by page().
void WebBackend::partner_login_page(const httplib::Request& q, httplib::Response& r) {
    const std::string user = q.get_param_value("useraccount");
    const std::string nav = q.get_param_value("nav");
    const std::string digest = q.get_param_value("password");
    const InfoServer::AppCredentials who = info_.check_app_credentials(user, "", "", digest);
    const std::string pwd = digest.empty() ? "none" : who.password_ok ? "ok" : "wrong";
    const std::string title = "partner nav=" + (nav.empty() ? std::string("none") : nav) +
                              " user=" + (user.empty() ? std::string("none") : user) +
                              " pwd=" + pwd;
    r.set_content(page(title, "<h1>合作伙伴页面 " + html_escape(nav) + "</h1><p>用户：" +
                                  html_escape(user) + "，密码摘要" +
                                  (pwd == "ok"      ? "正确"
                                   : pwd == "wrong" ? "不符"
                                                    : "未收到") +
                                  "</p>"),
                  kHtml);
}

// Registers the handlers on http_ and runs before the port is bound. Handlers that need the port
// or the configuration capture this and read them when a request comes; a copy of port_ taken here
// would not be the bound port.
void WebBackend::add_routes() {
    httplib::Server& s = *http_;

    s.Get("/getLoginLogo.aspx", [](const httplib::Request& q, httplib::Response& r) {
        // Two accounts get the error page a broken back end serves with status 200, once
        // in upper case and once in lower case; the client must keep its stored picture.
        const std::string user = q.get_param_value("uid");
        if (user == "nantong") {
            r.set_content(
                "<HTML><HEAD><TITLE>Runtime Error</TITLE></HEAD><BODY><H1>Server Error in '/' "
                "Application.</H1></BODY></HTML>",
                kHtml);
        } else if (user == "sheng") {
            r.set_content("<html><head><title>404</title></head><body>Not Found</body></html>",
                          kHtml);
        } else {
            r.set_content(kLoginLogo, "text/plain");
        }
    });

    s.Get("/GetMyAppText.aspx", [this](const httplib::Request& q, httplib::Response& r) {
        const std::string base = base_url(q);
        struct App {
            int id;
            const char* text;
            const char* path;
        };
        static constexpr App kApps[] = {
            {1, "三证查询", "/apps/cert.aspx"},  {2, "网上车库", "/apps/carbarn.aspx"},
            {3, "我的车队", "/apps/fleet.aspx"}, {4, "专线查询", "/apps/line.aspx"},
            {5, "物流地图", "/apps/map.aspx"},   {6, "货运保险", "/apps/insurance.aspx"}};
        Json::Value list(Json::arrayValue);
        for (const App& app : kApps) {
            Json::Value item;
            item["id"] = app.id;
            item["text"] = app.text;
            // The KEMO_ words go out literally, for the client to replace with its own values when
            // it opens the link. The paths lead to the /apps/ route below, which reports what
            // arrived in each parameter.
            item["url"] = base + app.path +
                          "?sid=KEMO_SESSIONID&uid=KEMO_USERID&user=KEMO_USERNAME"
                          "&pwd=KEMO_PASSWORD&key=KEMO_CLIENTKEY&r=KEMO_RANDOM";
            list.append(item);
        }
        reply_json(r, list);
    });

    // An application page shows what arrived of the placeholders the client fills in: the
    // account, its user id, and whether the session id, client key and password digest
    // belong to the account's current login. The title says it in one line for a person
    // (and a test) to read.
    s.Get(R"(/apps/(\w+)\.aspx)", [this](const httplib::Request& q, httplib::Response& r) {
        // The first group of the route's pattern, "cert" for /apps/cert.aspx. It consists of word
        // characters alone.
        const std::string name = q.matches[1].str();
        const std::string user = q.get_param_value("user");
        const InfoServer::AppCredentials who = info_.check_app_credentials(
            user, q.get_param_value("sid"), q.get_param_value("key"), q.get_param_value("pwd"));
        const std::string uid = q.get_param_value("uid");
        // The id is compared as text, so "007" does not match user 7. The account must be known
        // first, because user_id says nothing about an unknown one.
        const bool uid_ok = who.known && uid == std::to_string(who.user_id);
        // Separates a parameter that is missing or empty ("none") from one that arrived but does
        // not fit ("wrong"), so a placeholder that was not sent is told apart from one filled in
        // badly.
        auto verdict = [&](const char* param, bool ok) -> std::string {
            if (q.get_param_value(param).empty()) return "none";
            return ok ? "ok" : "wrong";
        };
        // A request without parameters gives "user=none uid=none pwd=none sid=none key=none
        // r=none". The order and spelling are what a test reads from the title.
        const std::string summary =
            "user=" + (user.empty() ? std::string("none") : user) +
            " uid=" + verdict("uid", uid_ok) + " pwd=" + verdict("pwd", who.password_ok) +
            " sid=" + verdict("sid", who.session_ok) + " key=" + verdict("key", who.key_ok) +
            " r=" + random_word(q.get_param_value("r"));
        std::string rows;
        // The parameters are held in a multimap, so the rows come sorted by name and a repeated
        // parameter gets a row for each value. Names are escaped as well as values, since both
        // come from the request.
        for (const auto& [param, value] : q.params) {
            // The secrets are confirmed or not, never shown back.
            const bool secret = param == "pwd" || param == "sid" || param == "key";
            rows += "<tr><td>" + html_escape(param) + "</td><td>" +
                    html_escape(secret ? (value.empty() ? "（空）" : "（已收到）") : value) +
                    "</td></tr>";
        }
        auto said = [](const std::string& word) {
            return word == "ok" ? "正确" : word == "wrong" ? "不符" : "未收到";
        };
        const std::string body = "<h1>应用：" + html_escape(name) + "</h1><p>演示页面。帐号 " +
                                 html_escape(user.empty() ? "（未收到）" : user) + "，用户编号" +
                                 said(verdict("uid", uid_ok)) + "，密码摘要" +
                                 said(verdict("pwd", who.password_ok)) + "，会话" +
                                 said(verdict("sid", who.session_ok)) + "，客户端密钥" +
                                 said(verdict("key", who.key_ok)) +
                                 "。</p><p>收到的参数：</p><table>" + rows + "</table>";
        r.set_content(page(name + " " + summary, body), kHtml);
    });

    s.Get("/GetADTextv2.aspx", [this](const httplib::Request& q, httplib::Response& r) {
        std::string city = q.get_param_value("city");
        Json::Value doc;
        doc["MainTitle"] = (city.empty() ? std::string("全国") : city) + "物流信息交易中心";
        Json::Value ads(Json::arrayValue);
        // The colour comes in as 64 bits because 0xFFFF0000 is above the largest 32-bit signed
        // number. The casts keep its bits: 4294901760 goes out as -65536.
        auto add = [&](const char* pos, const std::string& text, const std::string& link,
                       std::int64_t color) {
            Json::Value item;
            item["pos"] = pos;
            item["text"] = text;
            item["link"] = link;
            // An ARGB colour as a signed 32-bit number, the way the service's colour values come.
            item["color"] = static_cast<std::int32_t>(static_cast<std::uint32_t>(color));
            ads.append(item);
        };
        add("top", "诚信经营，安全运输——发布信息请留真实电话", "", 0xFFFF0000);
        add("top", "货运保险新上线，一单起保", base_url(q) + "/apps/insurance.aspx", 0xFF1E6FD9);
        add("footer", "客服热线：400-800-1234（8:00-20:00）", "", 0xFF333333);
        add("footer", "查看诚信评价规则", base_url(q) + "/UserTrust/trustDemo.aspx?uid=0",
            0xFF008080);
        // Positions are compared exactly: these two belong to neither strip.
        add("Footer", "（不显示）位置写成了大写", "", 0xFF000000);
        add("bottom", "（不显示）位置不是 top 或 footer", "", 0xFF000000);
        // Copies the array into the document, so an item added after this line would not be sent.
        doc["TextAD"] = ads;
        reply_json(r, doc);
    });

    // Answers with four pop-up elements that differ on purpose in size, delay and members, so that
    // a client meets several cases in one answer. The uid parameter is used as display text in the
    // greeting, with a general greeting when it is empty.
    s.Get("/loginpopupad.aspx", [](const httplib::Request& q, httplib::Response& r) {
        std::string user = q.get_param_value("uid");
        Json::Value list(Json::arrayValue);
        Json::Value first;
        first["title"] = "欢迎使用";
        first["Content"] = "{f 微软雅黑 12}" +
                           (user.empty() ? std::string("您好") : user + "，您好") +
                           "！今日平台新增货源车源信息，请及时查看。{/f}";
        first["Width"] = 308;
        first["Height"] = 228;
        first["Delay"] = 8;
        first["AutoClose"] = true;
        list.append(first);
        // Without a title this element is not shown, and its size and delay count for
        // nothing.
        Json::Value untitled;
        untitled["title"] = "";
        untitled["Content"] = "{f 微软雅黑 12}（不显示）这条通知没有标题。{/f}";
        untitled["Width"] = 640;
        untitled["Height"] = 480;
        untitled["Delay"] = 60;
        untitled["AutoClose"] = true;
        list.append(untitled);
        Json::Value second;
        second["title"] = "系统维护通知";
        second["Content"] = "{f 微软雅黑 12}本周日凌晨2:00至4:00系统维护，期间可能无法登录。{/f}";
        second["Width"] = 360;
        second["Height"] = 260;
        second["Delay"] = 10;
        second["AutoClose"] = false;
        list.append(second);
        // This element leaves AutoClose out, so the reader has to supply its own default for it.
        Json::Value third;
        third["title"] = "新功能";
        third["Content"] = "{f 微软雅黑 12}货运保险已上线，发布信息时即可投保。{/f}";
        third["Width"] = 300;
        third["Height"] = 200;
        third["Delay"] = 5;
        list.append(third);
        reply_json(r, list);
    });

    s.Get("/advleft.aspx", [](const httplib::Request& q, httplib::Response& r) {
        // The script calls setWebHeight(236) at once if window.kemo exists, and otherwise waits
        // for the "kemoready" event, because the object may appear after the page's script has
        // run. The title changes only after the call, which makes success visible from outside. In
        // a browser without the object the page simply stays as it is.
        r.set_content(page("推荐", "<h1>" + html_escape(q.get_param_value("city")) +
                                       " 推荐专线</h1><ul><li>杭州—长沙 天天发车</li>"
                                       "<li>扬州—太原 整车零担</li><li>南通—广州 冷藏专线</li></ul>"
                                       // The client's script object sizes the panel to the page.
                                       "<script>(function(){function fit(){var k=window.kemo;"
                                       "if(k&&k.setWebHeight){k.setWebHeight(" +
                                       std::to_string(kLeftPanelHeight) +
                                       ");document.title='推荐 height-set';}}"
                                       "if(window.kemo){fit();}else{document.addEventListener("
                                       "'kemoready',fit);}})();</script>"),
                      kHtml);
    });

    s.Get("/advfull.aspx", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(page("推荐", "<h1>全屏推荐</h1><p>连云港—日照 港口专线，天天发车。</p>"),
                      kHtml);
    });

    // The pages of the user menu ("个人中心", "官方网站") and of "帮助中心".
    s.Get("/usercenter.aspx", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(page("个人中心", "<h1>个人中心</h1><p>演示页面：帐号资料、会员服务。</p>"),
                      kHtml);
    });
    s.Get("/help.aspx", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(page("帮助中心", "<h1>帮助中心</h1><p>演示页面：常见问题与使用说明。</p>"),
                      kHtml);
    });
    // A pattern has to match the whole path, so this answers the root alone and does not catch
    // unknown addresses.
    s.Get("/", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(page("官方网站", "<h1>货运信息交换</h1><p>演示网站首页。</p>"), kHtml);
    });

    // The tool menu's external pages, by the names of their menu items (menu_tool_<name>).
    s.Get(R"(/tools/(\w+)\.aspx)", [](const httplib::Request& q, httplib::Response& r) {
        // The route accepts any word, and this table decides which ones have a page: "map" is
        // answered, while a word not listed falls through to the 404 below. Titles come from the
        // table and not from the request, so the heading needs no escaping.
        static constexpr std::pair<const char*, const char*> kTools[] = {
            {"map", "地图"},        {"areacode", "邮编区号"}, {"phone", "电话查询"},
            {"road", "高速路况"},   {"mainroad", "国道列表"}, {"train", "列车时刻"},
            {"ip", "IP 查询"},      {"car", "车型大全"},      {"calendar", "万年历"},
            {"card", "身份证查询"}, {"odograph", "里程表"}};
        const std::string name = q.matches[1].str();
        for (const auto& [tool, title] : kTools) {
            if (name == tool) {
                r.set_content(page(title, "<h1>" + std::string(title) + "</h1><p>演示页面。</p>"),
                              kHtml);
                return;
            }
        }
        r.status = 404;
    });

    // The partner server's login page of the 扬州 fixed tabs, also served here (for a set-up
    // that points the partner settings at the back end).
    s.Get("/login.aspx",
          [this](const httplib::Request& q, httplib::Response& r) { partner_login_page(q, r); });

    if (!config_.update_dir.empty()) {
        // Mounted only when it exists; a publication may come after the start.
        std::error_code ec;
        std::filesystem::create_directories(config_.update_dir, ec);
        s.set_mount_point("/updates", config_.update_dir);
    }
    s.Get("/Update.aspx", [this](const httplib::Request& q, httplib::Response& r) {
        if (!config_.update_dir.empty()) {
            // The manifest is read anew for each request, so a publication made while the server
            // runs is offered without a restart. Until there is one, the answer is 404 and not the
            // generated document below.
            std::ifstream in(std::filesystem::path(config_.update_dir) / "manifest.json");
            if (!in) {
                r.status = 404;
                return;
            }
            const std::string text{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
            r.set_content(text, "application/json");
            return;
        }
        Json::Value doc;
        doc["VerCode"] = config_.update_vercode;
        doc["VerName"] = config_.update_vercode > 66
                             ? "1.0.6." + std::to_string(config_.update_vercode - 61)
                             : std::string("1.0.6.5");
        // This address falls under the /syslog mount, which exists when a data folder is
        // configured; the program has to lie in that folder's "syslog" directory.
        doc["url"] = base_url(q) + "/syslog/kemoupdate.exe";
        doc["isimm"] = 0;
        reply_json(r, doc);
    });

    s.Post("/report.ashx", [this](const httplib::Request& q, httplib::Response& r) {
        // The upload must be a multipart form with a part named "filedata". The check comes before
        // the counter, so refused requests are not counted.
        if (!q.is_multipart_form_data() || !q.has_file("filedata")) {
            r.status = 400;
            r.set_content("missing filedata", "text/plain");
            return;
        }
        // The counter is atomic and its new value is taken in the same step, so two uploads
        // handled at once get different numbers. A report that later fails to be stored has still
        // been counted.
        const std::uint64_t number = ++reports_;
        // Without a data folder the report is counted and answered with "OK", but its content is
        // dropped.
        if (!config_.data_dir.empty()) {
            // Names come from the server, never from the form: the form's text is data only.
            namespace fs = std::filesystem;
            fs::path folder = fs::path(config_.data_dir) / "reports";
            std::error_code ec;
            fs::create_directories(folder, ec);
            auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
            // The time in milliseconds comes first so that sorting by name gives the order of
            // arrival, which /admin/reports relies on; the number separates uploads within the
            // same millisecond. A name looks like report-1700000000000-3, and the dump and its
            // description share it with different extensions.
            std::string base = "report-" + std::to_string(stamp) + "-" + std::to_string(number);
            std::ofstream dump(folder / (base + ".dmp"), std::ios::binary);
            const auto file = q.get_file_value("filedata");
            dump.write(file.content.data(), static_cast<std::streamsize>(file.content.size()));
            Json::Value meta;
            // In a multipart form the library treats plain fields as parts like files, hence
            // has_file() for text. An absent field is stored as an empty string, so the
            // description has the same members each time.
            for (const char* field : {"UserName", "FileName", "Serial"}) {
                meta[field] = q.has_file(field) ? q.get_file_value(field).content : std::string();
            }
            meta["filename"] = file.filename;
            meta["bytes"] = static_cast<Json::UInt64>(file.content.size());
            std::ofstream(folder / (base + ".json")) << json_text(meta);
            // A dump file that could not be opened ends up here too, because writing to such a
            // stream leaves it in a failed state.
            if (!dump) {
                r.status = 500;
                r.set_content("cannot store the report", "text/plain");
                return;
            }
        }
        r.set_content("OK", "text/plain");
    });

    s.Get("/UserTrust/trustProcess.aspx", [](const httplib::Request& q, httplib::Response& r) {
        // A missing or unreadable uid becomes 0, which gives no stars and no telephone. For uid 7
        // the answer has 2.5 stars and, as 7 is divisible by 7, the phone text "400-800-1007 "
        // with a closing space that separates it from the number that follows.
        const std::int32_t uid = int_param(q, "uid", 0);
        Json::Value doc;
        doc["star"] = stars_for(uid);
        // Members with a verified hot line have it put in front of their telephone.
        doc["phone"] = (uid > 0 && uid % 7 == 0)
                           ? "400-800-" + std::to_string(1000 + uid % 9000) + " "
                           : std::string();
        reply_json(r, doc);
    });

    s.Get("/UserTrust/trustDemo.aspx", [](const httplib::Request& q, httplib::Response& r) {
        // The parameter passes through an integer, so the page shows a number and not text from
        // the request; html_escape() is not needed for it.
        const std::int32_t uid = int_param(q, "uid", 0);
        r.set_content(
            page("诚信评价规则", "<h1>诚信评价规则</h1><p>用户编号：" + std::to_string(uid) +
                                     "</p><p>诚信等级以星级表示，满分五星。按时付款、如实描述货物、"
                                     "按约装货各加半星；被投诉核实一次扣一星。</p>"),
            kHtml);
    });

    // The telephone assistant's installer page for a phone model (the client opens it in
    // the desktop's browser; it never downloads and runs a program itself).
    s.Get("/KemoPhone/setup.aspx", [](const httplib::Request& q, httplib::Response& r) {
        r.set_content(
            page("KemoPhone 安装", "<h1>KemoPhone 电话助手</h1><p>电话型号代码：" +
                                       html_escape(q.get_param_value("model")) +
                                       "</p><p>演示页面：请从软件源安装 KemoPhone，安装后重新点击"
                                       "“拨打电话”。</p>"),
            kHtml);
    });

    s.Get("/tms/BgManage/Defalut.aspx", [](const httplib::Request& q, httplib::Response& r) {
        // Type 3 means a vehicle booking; other values, and a missing type, are shown as a cargo
        // booking. The three ids below are read as integers, so a missing one appears as 0.
        std::string kind = int_param(q, "type", 0) == 3 ? "预订车辆" : "预订货物";
        r.set_content(
            page(
                "在线预订",
                "<h1>" + kind + "</h1><table><tr><td>发布者</td><td>" +
                    std::to_string(int_param(q, "uid", 0)) + "</td></tr><tr><td>信息编号</td><td>" +
                    std::to_string(int_param(q, "gid", 0)) + "</td></tr><tr><td>会员编号</td><td>" +
                    std::to_string(int_param(q, "cid", 0)) +
                    "</td></tr></table><p>演示页面：预订已记录，请与发布者电话确认。</p>"),
            kHtml);
    });

    if (!config_.data_dir.empty()) {
        std::error_code ec;
        // Just the "syslog" subfolder is mounted, and it is created first because a folder that
        // does not exist cannot be mounted. The "reports" folder beside it is not reachable
        // through this address.
        std::filesystem::create_directories(std::filesystem::path(config_.data_dir) / "syslog", ec);
        s.set_mount_point("/syslog", (std::filesystem::path(config_.data_dir) / "syslog").string());
    }

    // Administration, for tests and demonstrations: loopback peers with this start's
    // token, and no other site's pages.
    auto admin = [this](auto handler) {
        // The handler is captured by value because the returned function stays in the server long
        // after add_routes() has returned.
        return [this, handler](const httplib::Request& q, httplib::Response& r) {
            // The token may come in a header or as a form field; if the header is present, the
            // field is not looked at. When neither was sent, the token is empty.
            const std::string given = q.has_header(kAdminTokenHeader)
                                          ? q.get_header_value(kAdminTokenHeader)
                                          : q.get_param_value(kAdminTokenField);
            // A request without an Origin header is passed on as "no origin", which differs from a
            // header that is present but empty. The string lives here because allows() is given
            // just a view of it.
            std::optional<std::string> origin;
            if (q.has_header("Origin")) origin = q.get_header_value("Origin");
            // A peer from another machine is refused before its token is examined. Refusal happens
            // before the handler runs, so a rejected call changes nothing.
            if (!loopback(q) ||
                !admin_.allows(given,
                               origin ? std::optional<std::string_view>(*origin) : std::nullopt,
                               port_)) {
                r.status = 403;
                r.set_content("forbidden", "text/plain");
                return;
            }
            Json::Value doc = handler(q);
            // Handlers report failure by putting an "error" member into their answer; this one
            // line turns it into status 400 for the whole group.
            if (doc.isMember("error")) r.status = 400;
            reply_json(r, doc);
        };
    };
    // The common answer of the calls that act on sessions: the number InfoServer returned. The
    // handlers copy this function, since it is local to add_routes().
    auto reached = [](int n) {
        Json::Value doc;
        doc["sessions"] = n;
        return doc;
    };
    s.Post("/admin/offline", admin([this, reached](const httplib::Request& q) {
               return reached(
                   info_.push_offline(q.get_param_value("account"), q.get_param_value("reason")));
           }));
    s.Post("/admin/notice", admin([this, reached](const httplib::Request& q) {
               return reached(info_.push_notice(q.get_param_value("account"),
                                                q.get_param_value("title"),
                                                q.get_param_value("content")));
           }));
    s.Post("/admin/elsewhere", admin([this, reached](const httplib::Request& q) {
               return reached(info_.login_elsewhere(q.get_param_value("account")));
           }));
    // Every connection, cut at once; or, with an account, its session's connection closed
    // after what was queued to it.
    s.Post("/admin/drop", admin([this, reached](const httplib::Request& q) {
               // The presence of the parameter decides, not its value: "account=" with nothing
               // after it asks for the connection of an account with an empty name and does not
               // cut every connection.
               if (q.has_param("account"))
                   return reached(info_.drop_connection(q.get_param_value("account")));
               return reached(info_.drop_all_connections());
           }));
    s.Post("/admin/probes", admin([this](const httplib::Request& q) {
               // Only the exact value "0" switches probes off; a missing parameter or another
               // value switches them on. The answer reads the setting back from InfoServer instead
               // of repeating the request.
               info_.set_probes_enabled(q.get_param_value("enabled") != "0");
               Json::Value doc;
               doc["enabled"] = info_.probes_enabled();
               return doc;
           }));
    s.Post("/admin/publish", admin([this](const httplib::Request& q) {
               // A missing or unreadable type publishes a cargo notice. publish_as() returns no id
               // when it refuses, and the "error" member then makes the wrapper answer with status
               // 400.
               auto id = info_.publish_as(q.get_param_value("account"),
                                          int_param(q, "type", notice_type::kCargo),
                                          q.get_param_value("city"), q.get_param_value("from"),
                                          q.get_param_value("message"), q.get_param_value("phone"));
               Json::Value doc;
               if (id) {
                   doc["GlobalID"] = *id;
               } else {
                   doc["error"] = "unknown account or city, or an empty message";
               }
               return doc;
           }));
    // Generated notices at the pace their followers read (load measurements): city, or
    // cities separated by commas taken in turn; count; rate, at most that many a second.
    s.Post("/admin/flood", admin([this](const httplib::Request& q) {
               Json::Value doc;
               // "cities" takes precedence over "city" when both are sent, and a single city
               // becomes a list of one.
               const std::vector<std::string> cities = split_keywords(
                   q.has_param("cities") ? q.get_param_value("cities") : q.get_param_value("city"),
                   ",");
               const long long count = std::atoll(q.get_param_value("count").c_str());
               const double rate = std::atof(q.get_param_value("rate").c_str());
               // std::atoll gives 0 for missing or unreadable text, which is refused here. The
               // sign is tested before the conversion to unsigned, where -1 would turn into an
               // enormous count.
               if (count > 0 && info_.flood(cities, std::uint64_t(count), rate)) {
                   doc["flood"] = static_cast<Json::UInt64>(count);
               } else {
                   doc["error"] = "unknown city or no count";
               }
               return doc;
           }));
    // Which live notices reach an account's session: /admin/watch starts the record,
    // /admin/deliveries reads it ({"account", "published", "live": [GlobalID, ...]}).
    s.Post("/admin/watch", admin([this](const httplib::Request& q) {
               Json::Value doc;
               const std::string account = q.get_param_value("account");
               // An unknown account gives an error and status 400, so a test notices a misspelt
               // name here and not later through an empty list.
               if (info_.watch_deliveries(account)) {
                   doc["watching"] = account;
               } else {
                   doc["error"] = "unknown account";
               }
               return doc;
           }));
    // Reading calls such as this one use GET, while the administration calls that change something
    // use POST.
    s.Get("/admin/deliveries", admin([this](const httplib::Request&) {
              InfoServer::Deliveries d = info_.deliveries();
              Json::Value doc;
              doc["account"] = d.account;
              doc["published"] = static_cast<Json::UInt64>(d.published);
              Json::Value live(Json::arrayValue);
              for (std::int32_t id : d.live) live.append(id);
              doc["live"] = live;
              return doc;
          }));
    // The stored crash reports, oldest first: their form fields and the report's text
    // ({"reports": [...]}).
    s.Get("/admin/reports", admin([this](const httplib::Request&) {
              Json::Value list(Json::arrayValue);
              namespace fs = std::filesystem;
              const fs::path folder = fs::path(config_.data_dir) / "reports";
              std::error_code ec;
              std::vector<fs::path> metas;
              if (!config_.data_dir.empty()) {
                  // With the error code given, a "reports" folder that does not exist yet yields
                  // an empty range instead of an exception, and the answer is an empty list.
                  for (const auto& entry : fs::directory_iterator(folder, ec)) {
                      if (entry.path().extension() == ".json") metas.push_back(entry.path());
                  }
              }
              // Directory order is unspecified. The names start with the arrival time, so sorting
              // the paths puts the oldest report first.
              std::sort(metas.begin(), metas.end());
              for (const fs::path& meta : metas) {
                  Json::Value item;
                  std::ifstream in(meta);
                  Json::CharReaderBuilder builder;
                  std::string errors;
                  // A description that is not valid JSON, for instance one still being written, is
                  // left out and the remaining reports are still returned.
                  if (!Json::parseFromStream(builder, in, &item, &errors)) continue;
                  fs::path dump = meta;
                  dump.replace_extension(".dmp");
                  std::ifstream body(dump, std::ios::binary);
                  // Adds the dump's content to the fields read from the description. If the dump
                  // cannot be opened, the text is empty but the entry stays in the list.
                  item["report"] = std::string{std::istreambuf_iterator<char>(body),
                                               std::istreambuf_iterator<char>()};
                  list.append(item);
              }
              Json::Value doc;
              doc["reports"] = list;
              return doc;
          }));
    s.Get("/admin/stats", admin([this](const httplib::Request&) {
              // Takes the statistics once, so the figures from InfoServer in one answer belong to
              // the same call. The casts choose one of Json::Value's integer types explicitly,
              // since some platforms' unsigned types would make the assignment ambiguous.
              InfoServerStats st = info_.stats();
              Json::Value doc;
              doc["connections"] = static_cast<Json::UInt64>(st.connections);
              doc["sessions"] = static_cast<Json::UInt64>(st.sessions);
              doc["logged_in"] = static_cast<Json::UInt64>(st.logged_in);
              doc["notices"] = static_cast<Json::UInt64>(st.notices);
              doc["published"] = static_cast<Json::UInt64>(st.published);
              doc["delivered"] = static_cast<Json::UInt64>(st.delivered);
              doc["closed_for_misbehaviour"] =
                  static_cast<Json::UInt64>(st.closed_for_misbehaviour);
              doc["probes_answered"] = static_cast<Json::UInt64>(st.probes_answered);
              // Comes from this object's own counter and not from the folder, so it includes
              // uploads that were not stored and leaves out files from earlier runs.
              doc["reports"] = static_cast<Json::UInt64>(reports_.load());
              doc["flood_left"] = static_cast<Json::UInt64>(st.flood_left);
              return doc;
          }));
}

}  // namespace kemo
