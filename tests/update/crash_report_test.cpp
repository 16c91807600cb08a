// A crash end to end: a program with the client's crash handler crashes; the reporter
// writes the report with every thread's stack, uploads it to the reference server with
// the form's fields, removes it, and the program ends by its signal. A report that cannot
// be sent is kept (the newest three) and sent later.
#include "update/crash_report.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <json/json.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dev_server.h"
#include "server_options.h"

extern char** environ;

namespace kemo {
namespace {

namespace fs = std::filesystem;

// A loopback port that was free a moment ago and has no listener.
std::uint16_t unused_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
}

class CrashReport : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kemo-crash-XXXXXX";
        root_ = ::mkdtemp(pattern);
        fs::create_directories(root_ / "client");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ServerOptions options;
        options.sotp_port = 0;
        options.probe_port = 0;
        options.http_port = 0;
        options.history = 0;
        options.data_dir = (root_ / "server").string();
        server_ = std::make_unique<DevServer>(options);
        server_->start();
    }
    void TearDown() override {
        server_->stop();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Runs the crashing program against `port`; its wait status.
    int crash(std::uint16_t port, const std::string& user = {}, bool abort_instead = false,
              const std::string& reporter = KEMO_CRASH_REPORTER) {
        std::vector<std::string> args{KEMO_CRASH_TARGET, reporter, (root_ / "client").string(),
                                      "127.0.0.1", std::to_string(port)};
        args.push_back(user);
        if (abort_instead) args.push_back("abort");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }

    Json::Value reports() {
        httplib::Client http("127.0.0.1", server_->http_port());
        http.set_default_headers({{"X-Kemo-Admin-Token", server_->admin_token()}});
        auto got = http.Get("/admin/reports");
        Json::Value doc;
        if (!got || got->status != 200) return doc;
        Json::CharReaderBuilder builder;
        std::string errors;
        std::istringstream in(got->body);
        Json::parseFromStream(builder, in, &doc, &errors);
        return doc["reports"];
    }

    fs::path root_;
    std::unique_ptr<DevServer> server_;
};

TEST_F(CrashReport, UploadsEveryThreadsStackAndEndsByTheSignal) {
    const int status = crash(server_->http_port());
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    const Json::Value list = reports();
    ASSERT_EQ(list.size(), 1u);
    const Json::Value& r = list[0];
    EXPECT_EQ(r["UserName"].asString(), "");  // nobody had logged in
    EXPECT_EQ(r["FileName"].asString(), "KemoClient.dmp");
    EXPECT_EQ(r["Serial"].asString(), "1.0.6.5");
    const std::string text = r["report"].asString();
    EXPECT_NE(text.find("Signal: 11 (SIGSEGV)"), std::string::npos) << text;
    EXPECT_NE(text.find("Version: 1.0.6.5"), std::string::npos);
    EXPECT_NE(text.find("crash_on_purpose"), std::string::npos) << text;
    // Both threads: the crashed one and the sleeping one.
    EXPECT_NE(text.find("(crashed)"), std::string::npos);
    std::size_t threads = 0;
    for (std::size_t at = text.find("\nThread "); at != std::string::npos;
         at = text.find("\nThread ", at + 1)) {
        ++threads;
    }
    EXPECT_GE(threads, 2u) << text;

    EXPECT_FALSE(fs::exists(crash_report_path(root_ / "client")));
    EXPECT_TRUE(unsent_reports(root_ / "client").empty());
}

TEST_F(CrashReport, CarriesTheUserNameAfterLogin) {
    const int status = crash(server_->http_port(), "demo");
    ASSERT_TRUE(WIFSIGNALED(status));
    const Json::Value list = reports();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["UserName"].asString(), "demo");
}

TEST_F(CrashReport, TheUserNameReachesTheReporterOnItsInputNotOnItsCommandLine) {
    // A reporter that records what it was given: the command line is readable by every
    // user of the machine, its input is not.
    const fs::path reporter = root_ / "recording-reporter";
    std::ofstream(reporter) << "#!/bin/sh\necho \"$@\" > '" << (root_ / "arguments").string()
                            << "'\ncat > '" << (root_ / "input").string() << "'\n";
    fs::permissions(reporter, fs::perms::owner_all);
    const int status = crash(server_->http_port(), "secret-user", false, reporter.string());
    ASSERT_TRUE(WIFSIGNALED(status));
    std::ifstream arguments(root_ / "arguments");
    std::string line;
    std::getline(arguments, line);
    EXPECT_NE(line.find("Tarvo2016"), std::string::npos) << line;
    EXPECT_EQ(line.find("secret-user"), std::string::npos) << line;
    std::ifstream input(root_ / "input");
    std::string name;
    std::getline(input, name);
    EXPECT_EQ(name, "secret-user");
}

TEST_F(CrashReport, AnAbortIsReportedAndEndsBySIGABRT) {
    const int status = crash(server_->http_port(), "demo", /*abort_instead=*/true);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    const Json::Value list = reports();
    ASSERT_EQ(list.size(), 1u);
    const std::string text = list[0]["report"].asString();
    EXPECT_NE(text.find("(SIGABRT)"), std::string::npos) << text;
    EXPECT_NE(text.find("abort"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(crash_report_path(root_ / "client")));
}

TEST_F(CrashReport, AReportThatCannotBeSentIsKeptAndSentLater) {
    // A port nobody listens on.
    const std::uint16_t closed = unused_port();
    const int status = crash(closed, "crasher");
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    EXPECT_FALSE(fs::exists(crash_report_path(root_ / "client")));
    ASSERT_EQ(unsent_reports(root_ / "client").size(), 1u);

    // Sent after a later login (of whichever user) as the crash would have sent it.
    send_unsent_reports(root_ / "client", "127.0.0.1", server_->http_port(), "1.0.6.5");
    EXPECT_TRUE(unsent_reports(root_ / "client").empty());
    const Json::Value list = reports();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["UserName"].asString(), "crasher");
    EXPECT_EQ(list[0]["FileName"].asString(), "KemoClient.dmp");
    EXPECT_NE(list[0]["report"].asString().find("crash_on_purpose"), std::string::npos);
}

}  // namespace
}  // namespace kemo
