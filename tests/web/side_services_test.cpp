// The fetch runner: every side service against the reference web back end, and the
// failures, the one-at-a-time rule and the shutdown against servers that misbehave.

#include "web/side_services.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

#include "db/account_store.h"
#include "db/app_store.h"
#include "db/local_database.h"
#include "local_http_server.h"
#include "server_fixture.h"

namespace kemo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::LocalHttpServer;
using testing::TempDir;
using testing::TestServer;

// What the handlers received, in order, from whichever thread.
class Received {
  public:
    using Value = std::variant<std::string, std::vector<AppLink>, TextAds, LoginPopup>;
    // The kind decides which alternative the value holds. handlers() pairs them, and wait_for()
    // depends on it: std::get throws if asked for a type that does not belong to the kind.
    struct Entry {
        SideFetch kind;
        QueryIdentity who;
        Value value;
    };

    // The callbacks are given by position, so their order must match the members of
    // SideServiceHandlers. They capture this object by pointer, so it has to outlive the services
    // that call them. In the fixtures it is a member while the services are locals of the test
    // body, which are destroyed first.
    SideServiceHandlers handlers() {
        return {
            [this](const QueryIdentity& w, std::string v) {
                add(SideFetch::kLoginPicture, w, std::move(v));
            },
            [this](const QueryIdentity& w, std::vector<AppLink> v) {
                add(SideFetch::kApplications, w, std::move(v));
            },
            [this](const QueryIdentity& w, TextAds v) {
                add(SideFetch::kTextAds, w, std::move(v));
            },
            [this](const QueryIdentity& w, LoginPopup v) {
                add(SideFetch::kLoginPopup, w, std::move(v));
            },
        };
    }

    // Waits for the first result of `kind`.
    template <typename T>
    std::optional<T> wait_for(SideFetch kind, std::chrono::milliseconds limit = 10s) {
        std::unique_lock lock(mutex_);
        std::optional<T> found;
        // The condition is tested before the first wait, so a result that arrived earlier is found
        // at once. It runs with the mutex held and copies the value out. After a timeout the
        // optional is still empty, which the tests catch with ASSERT_TRUE.
        cv_.wait_for(lock, limit, [&] {
            for (const Entry& e : entries_) {
                if (e.kind == kind) {
                    found = std::get<T>(e.value);
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    std::size_t count(SideFetch kind) {
        std::lock_guard lock(mutex_);
        std::size_t n = 0;
        for (const Entry& e : entries_) n += e.kind == kind ? 1 : 0;
        return n;
    }
    std::size_t size() {
        std::lock_guard lock(mutex_);
        return entries_.size();
    }
    // Returns a copy, so the caller can walk it without the lock while handlers may still be
    // adding.
    std::vector<Entry> entries() {
        std::lock_guard lock(mutex_);
        return entries_;
    }

  private:
    // Common end of the four callbacks. The lock is released before the notification, so a woken
    // waiter does not run straight into a mutex that is still held.
    void add(SideFetch kind, const QueryIdentity& who, Value value) {
        {
            std::lock_guard lock(mutex_);
            entries_.push_back({kind, who, std::move(value)});
        }
        cv_.notify_all();
    }

    // Guards entries_, which fetch threads fill while the test thread reads.
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Entry> entries_;
};

// wait_idle() looks only at the kinds listed here, so a new kind must be added or its running
// fetch goes unnoticed.
constexpr SideFetch kAllKinds[] = {SideFetch::kLoginPicture, SideFetch::kApplications,
                                   SideFetch::kTextAds, SideFetch::kLoginPopup};

// Waits until no fetch runs; false when one still runs after `limit`.
bool wait_idle(const SideServices& services, std::chrono::milliseconds limit = 10s) {
    // Polls busy() for the listed kinds every 2 ms. The deadline is tested after the poll, so even
    // a zero limit looks once.
    const auto until = Clock::now() + limit;
    for (;;) {
        bool any = false;
        for (SideFetch kind : kAllKinds) any = any || services.busy(kind);
        if (!any) return true;
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(2ms);
    }
}

// The second argument tells the getter whether the machine is offline. Answering false makes it
// try the request whatever the state of the network on the test machine.
HttpGetter never_offline() {
    return HttpGetter({}, [] { return false; });
}

class ReferenceBackEnd : public ::testing::Test {
  protected:
    std::string base() const { return "http://127.0.0.1:" + std::to_string(server_.http_port()); }

    TestServer server_;
    Received received_;
};

TEST_F(ReferenceBackEnd, EveryDocumentArrivesInterpretedAndTheUiThreadStoresIt) {
    SideServices services(base(), received_.handlers());
    const QueryIdentity demo{"demo", "杭州"};
    // The four fetches run side by side and may finish in any order, so each result is awaited by
    // its kind below.
    for (SideFetch kind : kAllKinds) EXPECT_TRUE(services.start(kind, demo));

    const auto picture = received_.wait_for<std::string>(SideFetch::kLoginPicture);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->starts_with("iVBORw0KGgo")) << *picture;  // a PNG in Base64

    const auto apps = received_.wait_for<std::vector<AppLink>>(SideFetch::kApplications);
    ASSERT_TRUE(apps);
    ASSERT_EQ(apps->size(), 6u);
    const char* titles[] = {"三证查询", "网上车库", "我的车队", "专线查询", "物流地图", "货运保险"};
    for (std::size_t i = 0; i < apps->size(); ++i) {
        // The appid values count from 1 while the index counts from 0, so this also pins the order
        // of the list.
        EXPECT_EQ((*apps)[i].appid, static_cast<int>(i) + 1);
        EXPECT_EQ((*apps)[i].text, titles[i]);
        // The user name placeholder must still be in the address here; the fetch does not fill it
        // in.
        EXPECT_NE((*apps)[i].url.find("user=KEMO_USERNAME"), std::string::npos);
    }

    const auto ads = received_.wait_for<TextAds>(SideFetch::kTextAds);
    ASSERT_TRUE(ads);
    EXPECT_EQ(ads->main_title, "杭州物流信息交易中心");
    // The sizes are asserted first because the lines below index into both strips.
    ASSERT_EQ(ads->top.size(), 2u);
    ASSERT_EQ(ads->footer.size(), 2u);  // "Footer" and "bottom" are in neither strip
    EXPECT_EQ(ads->top[0],
              (TextAdItem{"诚信经营，安全运输——发布信息请留真实电话", "", 0xFFFF0000u}));
    EXPECT_EQ(ads->top[1].link, base() + "/apps/insurance.aspx");
    EXPECT_EQ(ads->footer[0].link, "");
    EXPECT_EQ(ads->footer[1].color, 0xFF008080u);

    const auto popup = received_.wait_for<LoginPopup>(SideFetch::kLoginPopup);
    ASSERT_TRUE(popup);
    ASSERT_EQ(popup->notices.size(), 3u);  // the untitled element is skipped
    EXPECT_EQ(popup->notices[0].title, "欢迎使用");
    EXPECT_NE(popup->notices[0].content.find("demo，您好"), std::string::npos);
    EXPECT_EQ(popup->notices[1].title, "系统维护通知");
    EXPECT_EQ(popup->notices[2].title, "新功能");
    EXPECT_EQ(popup->width, 360);
    EXPECT_EQ(popup->height, 260);
    EXPECT_EQ(popup->delay_seconds, 10u);
    EXPECT_TRUE(popup->auto_close);

    // Each handler gets back the identity its fetch was started with, so a result can be stored
    // under the right account.
    for (const auto& e : received_.entries()) EXPECT_EQ(e.who, demo);
    // Counting only after the fetches have ended leaves no late call out. Each kind was seen at
    // least once above, so a total of four means exactly once each.
    ASSERT_TRUE(wait_idle(services));
    EXPECT_EQ(received_.size(), 4u);

    // What the main window does with them on its own thread.
    TempDir dir;
    // Declared after the folder, so the database is destroyed before the folder that holds its
    // file.
    CppSQLite3DB db;
    ASSERT_TRUE(open_local_database(db, std::string(dir.path()) + "/KemoConfig.db", {}).opened);
    AccountStore accounts(db);
    // The login is remembered first, so the picture and title below are stored for an account that
    // is already known.
    accounts.remember_login({"demo", "demo123", true, false});
    accounts.store_login_picture(demo.account, *picture);
    EXPECT_TRUE(accounts.store_main_title(demo.account, ads->main_title));
    AppStore store(db);
    store.replace_apps(*apps);
    EXPECT_EQ(accounts.find("demo")->loginlogo, *picture);
    EXPECT_EQ(accounts.find("demo")->maintitle, "杭州物流信息交易中心");
    EXPECT_EQ(store.apps(), *apps);
}

// For these two accounts the answer to the picture request is no picture, so its handler must stay
// silent. The applications fetch is the control: two accounts give two lists, which shows that the
// back end was reachable and answering.
TEST_F(ReferenceBackEnd, AnErrorPageInsteadOfThePictureCallsNothing) {
    SideServices services(base(), received_.handlers());
    for (const char* account : {"nantong", "sheng"}) {
        ASSERT_TRUE(services.start(SideFetch::kLoginPicture, {account, "南通"}));
        ASSERT_TRUE(services.start(SideFetch::kApplications, {account, "南通"}));
        // The next round starts the same kinds again, and start() refuses a kind that is still
        // running.
        ASSERT_TRUE(wait_idle(services));
    }
    EXPECT_EQ(received_.count(SideFetch::kLoginPicture), 0u);
    EXPECT_EQ(received_.count(SideFetch::kApplications), 2u);  // the same back end answered
}

// The values carry the characters that would change a query if sent raw: "&uid=" would begin a
// second parameter and "+" can be read as a space. The back end repeats the city in the title of
// the ads and the account in the first notice, so the two answers together show what it decoded.
TEST_F(ReferenceBackEnd, TheBackEndReadsTheQueryAsSent) {
    SideServices services(base(), received_.handlers());
    const QueryIdentity odd{"a&uid=b c+d", "南京 & 徐州+="};
    ASSERT_TRUE(services.start(SideFetch::kTextAds, odd));
    ASSERT_TRUE(services.start(SideFetch::kLoginPopup, odd));
    const auto ads = received_.wait_for<TextAds>(SideFetch::kTextAds);
    ASSERT_TRUE(ads);
    EXPECT_EQ(ads->main_title, "南京 & 徐州+=物流信息交易中心");
    const auto popup = received_.wait_for<LoginPopup>(SideFetch::kLoginPopup);
    ASSERT_TRUE(popup);
    EXPECT_NE(popup->notices[0].content.find("a&uid=b c+d，您好"), std::string::npos);
}

// The left panel has an address but no fetch of its own in SideServices. The test therefore loads
// the page with a separate getter, whose get() hands the result back directly.
TEST_F(ReferenceBackEnd, TheLeftPanelPageIsServedAtItsAddress) {
    const SideServices services(base(), received_.handlers());
    const std::string url = services.left_panel_url({"demo", "扬州"});
    EXPECT_TRUE(url.starts_with(base() + "/advleft.aspx?uid=demo&city=%E6%89%AC%E5%B7%9E&s="))
        << url;
    const HttpGetResult page = never_offline().get(url);
    EXPECT_EQ(page.code, http_result::kOk);
    EXPECT_NE(page.body.find("扬州 推荐专线"), std::string::npos);
}

class MisbehavingBackEnd : public ::testing::Test {
  protected:
    // Registers a canned answer for one path. The body is captured by value because the handler
    // runs long after this call has returned. With `slow` the request is held at the gate before
    // anything is answered, so the client sees a server that accepted the request and then went
    // quiet.
    void serve(const char* path, std::string body, bool slow = false, int status = 200) {
        server_.http().Get(
            path, [this, body, slow, status](const httplib::Request&, httplib::Response& r) {
                if (slow) server_.wait_at_gate();
                r.status = status;
                r.set_content(body, "application/json");
            });
    }

    LocalHttpServer server_;
    Received received_;
};

// Four ways to fail, one for each kind: a page instead of a picture, JSON without its closing
// bracket, an error status, and a popup with nothing to show.
TEST_F(MisbehavingBackEnd, FailedFetchesAndDroppedBodiesCallNothing) {
    serve("/getLoginLogo.aspx", "<Html><body>error</body></html>");
    serve("/GetMyAppText.aspx", "[{\"id\": 1, \"text\": \"a\", \"url\": \"b\"}", false);  // cut
    // The body is well-formed JSON, so only the status 500 can be the reason for dropping it.
    serve("/GetADTextv2.aspx", "{\"MainTitle\": \"x\", \"TextAD\": []}", false, 500);
    // An untitled notice is skipped, which leaves none, and a popup without notices is not
    // delivered.
    serve("/loginpopupad.aspx", "[{\"title\": \"\", \"Content\": \"x\"}]");
    server_.start();
    SideServices services(server_.base(), received_.handlers(), never_offline());
    for (SideFetch kind : kAllKinds) ASSERT_TRUE(services.start(kind, {"demo", "杭州"}));
    ASSERT_TRUE(wait_idle(services));
    // All four requests did reach the server, so the missing calls come from rejected answers and
    // not from fetches that never ran.
    EXPECT_EQ(server_.requests(), 4u);
    EXPECT_EQ(received_.size(), 0u);

    // No server at all.
    SideServices nobody("http://127.0.0.1:1", received_.handlers(), never_offline());
    // start() still answers true here: it tells only that a fetch began. The failed connection
    // ends that fetch later, without a handler call.
    for (SideFetch kind : kAllKinds) ASSERT_TRUE(nobody.start(kind, {"demo", "杭州"}));
    ASSERT_TRUE(wait_idle(nobody));
    EXPECT_EQ(received_.size(), 0u);
}

TEST_F(MisbehavingBackEnd, OfflineNoRequestLeaves) {
    serve("/GetADTextv2.aspx", "{\"MainTitle\": \"x\"}");
    server_.start();
    const std::string port = std::to_string(server_.port());
    // The pinned address leads the invented host name to the local server, so a request would
    // arrive if one were sent. The zero count below is then due to the offline answer and not to a
    // failed name lookup.
    HttpGetter offline(
        {.system_proxy = false, .pinned_addresses = {"web.kemo.test:" + port + ":127.0.0.1"}},
        [] { return true; });
    SideServices services("http://web.kemo.test:" + port, received_.handlers(), offline);
    for (SideFetch kind : kAllKinds) ASSERT_TRUE(services.start(kind, {"demo", "杭州"}));
    ASSERT_TRUE(wait_idle(services));
    EXPECT_EQ(server_.requests(), 0u);
    EXPECT_EQ(received_.size(), 0u);
}

// The gate holds the ads fetch open for as long as the test needs, so the refusal of a second
// start does not depend on timing.
TEST_F(MisbehavingBackEnd, OneFetchOfAKindAtATime) {
    serve("/GetADTextv2.aspx", "{\"MainTitle\": \"慢\"}", true);
    serve("/GetMyAppText.aspx", "[]");
    server_.start();
    SideServices services(server_.base(), received_.handlers(), never_offline());
    const QueryIdentity who{"demo", "杭州"};

    ASSERT_TRUE(services.start(SideFetch::kTextAds, who));
    EXPECT_TRUE(services.busy(SideFetch::kTextAds));
    EXPECT_FALSE(services.start(SideFetch::kTextAds, who));      // the refresh finds one running
    EXPECT_TRUE(services.start(SideFetch::kApplications, who));  // another kind goes ahead
    const auto apps = received_.wait_for<std::vector<AppLink>>(SideFetch::kApplications);
    ASSERT_TRUE(apps);
    // An empty array is a valid result and reaches the handler as an empty list, unlike the cut
    // array in the test of failures.
    EXPECT_TRUE(apps->empty());
    EXPECT_TRUE(services.busy(SideFetch::kTextAds));

    server_.open_gate();
    ASSERT_TRUE(received_.wait_for<TextAds>(SideFetch::kTextAds));
    // A delivered result does not yet prove that its fetch has ended, so the counts and the next
    // start wait for idle.
    ASSERT_TRUE(wait_idle(services));
    EXPECT_EQ(received_.count(SideFetch::kTextAds), 1u);
    EXPECT_EQ(server_.requests(), 2u);  // the refused start sent nothing

    // Once it has ended, the next one starts.
    ASSERT_TRUE(services.start(SideFetch::kTextAds, who));
    // The gate stays open once opened, so this second ads request is answered without waiting.
    ASSERT_TRUE(wait_idle(services));
    EXPECT_EQ(received_.count(SideFetch::kTextAds), 2u);
}

TEST_F(MisbehavingBackEnd, ShutdownCancelsRunningFetchesAtOnce) {
    for (const char* path :
         {"/getLoginLogo.aspx", "/GetMyAppText.aspx", "/GetADTextv2.aspx", "/loginpopupad.aspx"}) {
        serve(path, "[]", true);
    }
    server_.start();
    // Lives outside the block so that the measured time can be checked after the services are
    // gone.
    std::chrono::microseconds took{};
    {
        SideServices services(server_.base(), received_.handlers(), never_offline());
        for (SideFetch kind : kAllKinds) ASSERT_TRUE(services.start(kind, {"demo", "杭州"}));
        // Waits until all four requests are held at the gate, so that stop() meets stalled
        // transfers and not fetches that have yet to connect.
        const auto until = Clock::now() + 5s;
        while (server_.requests() < 4 && Clock::now() < until) std::this_thread::sleep_for(2ms);
        ASSERT_EQ(server_.requests(), 4u);
        const auto t0 = Clock::now();
        // The gate is still closed, so no fetch can end by itself; stop() has to break them off to
        // return in time.
        services.stop();
        took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0);
        for (SideFetch kind : kAllKinds) {
            EXPECT_FALSE(services.busy(kind));
            EXPECT_FALSE(services.start(kind, {"demo", "杭州"}));  // refused after stop
        }
    }  // the destructor after stop() has nothing left to do
    EXPECT_LT(took, 500ms);
    std::printf("[ measured ] stop() with four stalled fetches: %lld us\n",
                static_cast<long long>(took.count()));
    // Opened only after the measurement. The server handlers can now finish, but their answers
    // have no fetch left to go to, so nothing may be received.
    server_.open_gate();
    EXPECT_EQ(received_.size(), 0u);
}

TEST_F(MisbehavingBackEnd, TheDestructorAloneJoinsAndAKindWithoutHandlerNeverStarts) {
    serve("/GetADTextv2.aspx", "{}", true);
    server_.start();
    const auto t0 = Clock::now();
    {
        // Only the ads callback is set and the others stay empty. The copied callback points to
        // received_, not to the temporary it was taken from.
        SideServiceHandlers only_ads;
        only_ads.text_ads = received_.handlers().text_ads;
        SideServices services(server_.base(), only_ads, never_offline());
        // A kind without a handler is refused before any request; the count of one request at the
        // end confirms it.
        EXPECT_FALSE(services.start(SideFetch::kLoginPicture, {"demo", "杭州"}));
        ASSERT_TRUE(services.start(SideFetch::kTextAds, {"demo", "杭州"}));
        // The fetch must be under way when the block ends, or the destructor would have no stalled
        // transfer to break off.
        while (server_.requests() < 1 && Clock::now() - t0 < 5s) {
            std::this_thread::sleep_for(2ms);
        }
    }
    // The time includes the wait for the request, so it bounds the startup and the destructor
    // together while the gate is still closed.
    EXPECT_LT(Clock::now() - t0, 2s);
    EXPECT_EQ(server_.requests(), 1u);
    server_.open_gate();
    EXPECT_EQ(received_.size(), 0u);
}

}  // namespace
}  // namespace kemo
