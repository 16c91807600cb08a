// The crash report's upload: the form the back end receives, the progress codes, cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "local_http_server.h"
#include "update/crash_report.h"
#include "update/http_upload_file_proc.h"

namespace kemo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace upload_code;

// Collects the notifications of one upload. They come from the upload's thread while the test
// reads from its own, hence the mutex. notify() captures `this`, so a Codes must outlive the
// upload it is given to; the tests declare it first for that reason.
struct Codes {
    std::mutex mutex;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;
    CHttpUploadFileProc::Notify notify() {
        return [this](std::uint32_t code, std::uint32_t value) {
            std::lock_guard lock(mutex);
            seen.emplace_back(code, value);
        };
    }
    // Returns a copy made under the lock, with the values left out, so callers can walk it freely.
    std::vector<std::uint32_t> codes() {
        std::lock_guard lock(mutex);
        std::vector<std::uint32_t> out;
        for (auto [c, v] : seen) out.push_back(c);
        return out;
    }
};

bool wait_finished(const CHttpUploadFileProc& upload) {
    // 6000 waits of 10 ms: a stuck upload fails the test after about a minute instead of hanging
    // it.
    for (int i = 0; i < 6000 && !upload.finished(); ++i) std::this_thread::sleep_for(10ms);
    return upload.finished();
}

class UploadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp() writes the final name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/kemo-upload-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        report_ = folder_ / "KemoClient.dmp";
        // 3003 bytes. The stream is a temporary, so the file is flushed and closed at the end of
        // the statement, before an upload reads it.
        std::ofstream(report_, std::ios::binary) << std::string(3000, 'r') << "end";
        server_.http().Post(
            "/report.ashx", [this](const httplib::Request& q, httplib::Response& r) {
                // The handler runs on a thread of the server, and the tests take the same mutex
                // before they look at what it stored.
                std::lock_guard lock(mutex_);
                content_type_ = q.get_header_value("Content-Type");
                for (const char* field : {"UserName", "FileName", "Serial", "filedata"}) {
                    if (q.has_file(field)) fields_[field] = q.get_file_value(field).content;
                }
                file_name_ = q.get_file_value("filedata").filename;
                std::map<std::string, std::string> form = fields_;
                // The name given in the file part itself, kept apart from the form field
                // `FileName` by its lower-case key.
                form["filename"] = file_name_;
                // One entry per request in order of arrival, for tests that send more than one
                // report; `fields_` is for those that send one.
                forms_.push_back(std::move(form));
                r.set_content("OK", "text/plain");
            });
        server_.start();
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_, report_;
    testing::LocalHttpServer server_;
    std::mutex mutex_;
    std::string content_type_, file_name_;
    std::map<std::string, std::string> fields_;
    std::vector<std::map<std::string, std::string>> forms_;
};

TEST_F(UploadTest, SendsTheFormWithItsFieldsAndReportsEveryStep) {
    Codes codes;
    CHttpUploadFileProc upload(report_.string(), "127.0.0.1", server_.port(), "", "1.0.6.5",
                               codes.notify());
    upload.start();
    ASSERT_TRUE(wait_finished(upload));
    EXPECT_TRUE(upload.succeeded());
    std::lock_guard lock(mutex_);
    EXPECT_EQ(content_type_,
              "multipart/form-data; boundary=---------------------------7d629031603ca");
    EXPECT_EQ(fields_["UserName"], "");  // before login
    EXPECT_EQ(fields_["FileName"], "KemoClient.dmp");
    EXPECT_EQ(fields_["Serial"], "1.0.6.5");
    EXPECT_EQ(fields_["filedata"], std::string(3000, 'r') + "end");
    EXPECT_EQ(file_name_, "KemoClient.dmp");

    const std::vector<std::uint32_t> seen = codes.codes();
    // Progress codes come between the steps in a number that depends on the pieces sent, so they
    // are taken out before the order of the steps is compared.
    std::vector<std::uint32_t> steps;
    for (std::uint32_t c : seen)
        if (c != kProgress) steps.push_back(c);
    EXPECT_EQ(steps, (std::vector<std::uint32_t>{kOpenFile, kOpenSession, kConnect, kOpenRequest,
                                                 kSend, kWaitReply, kDone}));
    // Progress climbs from 5 through 10 and the pieces (10 + 80 x share) to 100.
    std::vector<std::uint32_t> percentages;
    for (auto [c, v] : codes.seen)
        if (c == kProgress) percentages.push_back(v);
    // 5 and 10 open the list, 90 and 100 close it. A fifth entry means that progress was also
    // reported while the body was on its way.
    ASSERT_GE(percentages.size(), 5u);
    EXPECT_EQ(percentages.front(), 5u);
    EXPECT_EQ(percentages[1], 10u);
    // All pieces sent is a share of 1: 10 + 80 x 1 = 90.
    EXPECT_EQ(percentages[percentages.size() - 2], 90u);
    EXPECT_EQ(percentages.back(), 100u);
    // Equal neighbours are allowed; only a step back fails.
    EXPECT_TRUE(std::is_sorted(percentages.begin(), percentages.end()));
}

// An upload cancelled just before the given step.
class CancelledUpload : public CHttpUploadFileProc {
  public:
    CancelledUpload(std::uint32_t at, std::string path, std::uint16_t port, Notify notify)
        : CHttpUploadFileProc(std::move(path), "127.0.0.1", port, "demo", "1.0.6.5",
                              std::move(notify)),
          at_(at) {}
    ~CancelledUpload() override {
        // The thread calls between_steps: it must end before this object's part goes.
        while (!finished()) std::this_thread::sleep_for(1ms);
    }

  protected:
    // Runs on the upload's thread with the code of the step about to begin. Cancelling from here
    // hits the same point in each run, which a cancel() from the test's thread could not promise.
    void between_steps(std::uint32_t next) override {
        if (next == at_) cancel();
    }

  private:
    std::uint32_t at_;
};

// Takes the folder, the report and the server from UploadTest and adds the step at which to
// cancel.
class UploadCancel : public UploadTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(UploadCancel, StopsQuietlyWithoutTheCompletionCode) {
    Codes codes;
    CancelledUpload upload(GetParam(), report_.string(), server_.port(), codes.notify());
    upload.start();
    ASSERT_TRUE(wait_finished(upload));
    EXPECT_FALSE(upload.succeeded());
    const std::vector<std::uint32_t> seen = codes.codes();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), kDone), 0);
    // Nothing from the cancelled step on, no failure either.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), GetParam()), 0);
    // kFailed is a flag combined with the code of the step that failed, so testing the bit catches
    // a failure of whichever step.
    for (std::uint32_t c : seen) EXPECT_EQ(c & kFailed, 0u);
}

// From before the file is opened to before the reply is awaited, so a cancel is tried both with
// and without a connection.
INSTANTIATE_TEST_SUITE_P(Steps, UploadCancel,
                         ::testing::Values(kOpenFile, kConnect, kOpenRequest, kSend, kWaitReply));

TEST_F(UploadTest, FailuresAreReportedByTheirCodes) {
    Codes missing;
    CHttpUploadFileProc no_file((folder_ / "absent.dmp").string(), "127.0.0.1", server_.port(), "",
                                "1.0.6.5", missing.notify());
    no_file.start();
    ASSERT_TRUE(wait_finished(no_file));
    // The failure is the last code: nothing follows it, neither another step nor kDone.
    EXPECT_EQ(missing.codes().back(), kFailed | kOpenFile);
    EXPECT_STREQ(upload_code_text(kFailed | kOpenFile), "打开文件失败");

    // A port nobody listens on: the server's, after it has gone.
    std::uint16_t closed_port = 0;
    {
        // The block ends the server's life, and its port is then left without a listener.
        testing::LocalHttpServer gone;
        gone.start();
        closed_port = gone.port();
    }
    Codes refused;
    CHttpUploadFileProc no_server(report_.string(), "127.0.0.1", closed_port, "", "1.0.6.5",
                                  refused.notify());
    no_server.start();
    ASSERT_TRUE(wait_finished(no_server));
    EXPECT_EQ(refused.codes().back(), kFailed | kConnect);
    EXPECT_FALSE(no_server.succeeded());
}

TEST_F(UploadTest, OnlyTheNewestThreeUnsentReportsAreKept) {
    std::vector<fs::path> kept;
    for (int i = 0; i < 5; ++i) {
        // Each round writes to the same path, and keep_unsent_report() must move the file away
        // before the next one.
        std::ofstream(crash_report_path(folder_)) << "report " << i;
        keep_unsent_report(folder_, "user" + std::to_string(i));
        EXPECT_FALSE(fs::exists(crash_report_path(folder_)));
        std::this_thread::sleep_for(2ms);  // the names carry the time in milliseconds
    }
    kept = unsent_reports(folder_);
    ASSERT_EQ(kept.size(), 3u);
    // The list runs from oldest to newest. Of reports 0 to 4 the last three stay, so the front one
    // is report 2.
    std::ifstream oldest(kept.front());
    std::string text;
    std::getline(oldest, text);
    EXPECT_EQ(text, "report 2");
    EXPECT_EQ(unsent_report_user(kept.front()), "user2");
    // Nothing else is left of the two dropped ones.
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(folder_)) {
        (void)entry;
        ++files;
    }
    // 3 reports x 2 files each. The total is exact, so the report written by SetUp() must be gone
    // as well.
    EXPECT_EQ(files, 6u) << "three reports and their user names";
}

TEST_F(UploadTest, AKeptReportIsSentLaterWithTheValuesOfItsCrash) {
    std::ofstream(crash_report_path(folder_)) << "the crash of crasher";
    keep_unsent_report(folder_, "crasher");
    std::ofstream(crash_report_path(folder_)) << "a crash before login";
    // Puts the second report at a later millisecond than the first, so their order, which the
    // checks on `forms_` rely on, is certain.
    std::this_thread::sleep_for(2ms);
    keep_unsent_report(folder_, "");
    ASSERT_EQ(unsent_reports(folder_).size(), 2u);

    // A later login of another user sends them.
    send_unsent_reports(folder_, "127.0.0.1", server_.port(), "1.0.6.5");
    EXPECT_TRUE(unsent_reports(folder_).empty());
    for (const auto& entry : fs::directory_iterator(folder_)) {
        EXPECT_EQ(entry.path(), report_) << "left behind";
    }
    std::lock_guard lock(mutex_);
    // The older report arrives first, so index 0 is the crash of `crasher` and index 1 the one
    // before login.
    ASSERT_EQ(forms_.size(), 2u);
    EXPECT_EQ(forms_[0]["UserName"], "crasher");  // not the user of the later login
    EXPECT_EQ(forms_[0]["FileName"], "KemoClient.dmp");
    // A kept report has a name of its own in the folder, but is sent under the name a fresh one
    // has.
    EXPECT_EQ(forms_[0]["filename"], "KemoClient.dmp");
    EXPECT_EQ(forms_[0]["filedata"], "the crash of crasher");
    EXPECT_EQ(forms_[1]["UserName"], "");
    EXPECT_EQ(forms_[1]["FileName"], "KemoClient.dmp");
}

// The web host as the settings accept it: a name, an IPv4 address, an IPv6 address bare
// or in brackets.
struct HostCase {
    const char* host;
    // What goes to name resolution: an IPv6 address without its brackets.
    const char* lookup;
    // The value of the Host header with the port 8080 used below. The brackets part address and
    // port: in fe80::1:2:8080 the port could be read as one more group of the address.
    const char* header;
};

class UploadHost : public ::testing::TestWithParam<HostCase> {};

TEST_P(UploadHost, IsLookedUpBareAndSentBracketedWhenIPv6) {
    const HostCase& c = GetParam();
    EXPECT_EQ(CHttpUploadFileProc::lookup_host(c.host), c.lookup);
    const std::string head = CHttpUploadFileProc::request_head(c.host, 8080, 12);
    // rfind() with position 0 looks only at the start of the text, so this checks that the head
    // begins with the request line.
    EXPECT_EQ(head.rfind("POST /report.ashx HTTP/1.1\r\n", 0), 0u) << head;
    EXPECT_NE(head.find(std::string("\r\nHost: ") + c.header + "\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nContent-Length: 12\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, UploadHost,
    ::testing::Values(HostCase{"example.org", "example.org", "example.org:8080"},
                      HostCase{"127.0.0.1", "127.0.0.1", "127.0.0.1:8080"},
                      HostCase{"::1", "::1", "[::1]:8080"}, HostCase{"[::1]", "::1", "[::1]:8080"},
                      HostCase{"fe80::1:2", "fe80::1:2", "[fe80::1:2]:8080"},
                      HostCase{"[2001:db8::7]", "2001:db8::7", "[2001:db8::7]:8080"}));

TEST(UploadIPv6, ReachesABackEndOnTheIPv6Loopback) {
    httplib::Server server;
    std::mutex mutex;
    std::string host_header, user;
    server.Post("/report.ashx", [&](const httplib::Request& q, httplib::Response& r) {
        std::lock_guard lock(mutex);
        host_header = q.get_header_value("Host");
        user = q.get_file_value("UserName").content;
        r.set_content("OK", "text/plain");
    });
    const int port = server.bind_to_any_port("::1");
    // Skipping has to come before the thread is started: leaving the test with a std::thread that
    // is not joined would end the program.
    if (port <= 0) GTEST_SKIP() << "no IPv6 loopback here";
    // Bound and listening: a connection waits in the backlog until the loop accepts it.
    std::thread serving([&] { server.listen_after_bind(); });
    char pattern[] = "/tmp/kemo-upload6-XXXXXX";
    const fs::path folder = ::mkdtemp(pattern);
    std::ofstream(folder / "KemoClient.dmp") << "report";
    // Both spellings must reach the server and give the same bracketed Host header.
    for (const char* host : {"[::1]", "::1"}) {
        CHttpUploadFileProc upload((folder / "KemoClient.dmp").string(), host, std::uint16_t(port),
                                   "demo", "1.0.6.5");
        upload.start();
        EXPECT_TRUE(wait_finished(upload));
        EXPECT_TRUE(upload.succeeded()) << host;
        // Held only to the end of this round. The handler needs the same mutex, so keeping it over
        // the next upload would block the reply.
        std::lock_guard lock(mutex);
        EXPECT_EQ(host_header, "[::1]:" + std::to_string(port)) << host;
        EXPECT_EQ(user, "demo");
    }
    // stop() makes listen_after_bind() return; a join() before it would wait for ever.
    server.stop();
    serving.join();
    fs::remove_all(folder);
}

}  // namespace
}  // namespace kemo
