/*
 * Sends one file as a multipart form over a plain HTTP connection, on a thread owned by the
 * object. start() launches run(), which goes through the steps in order and announces them through
 * post(); a false return from post() means cancelled and ends the run. lock_ guards the cancel
 * flag and is held during the callback, while finished_ and succeeded_ are atomics the owner may
 * poll.
 */
#include "update/http_upload_file_proc.h"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <vector>

namespace kemo {
namespace {

using namespace upload_code;

// send may take only part of the data, so the loop goes on from where it stopped. MSG_NOSIGNAL
// turns a connection closed by the peer into an error return instead of a SIGPIPE, which by
// default ends the process.
bool send_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// Returns a connected socket that the caller must close, or -1 when the look-up fails or no
// address accepts.
int connect_to(const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string name = CHttpUploadFileProc::lookup_host(host);
    if (::getaddrinfo(name.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
    int fd = -1;
    // Tries the addresses in the order the look-up gave them, until one connects.
    for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        // No step waits longer than this for the back end.
        timeval limit{30, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            // Back to -1, which both lets the loop try the next address and is the result if none
            // is left.
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    return fd;
}

}  // namespace

const char* upload_code_text(std::uint32_t code) {
    // A failure code is the step's code with the top bit set: kFailed | kConnect is 0x80040203.
    switch (code) {
        case kOpenFile:
            return "打开文件";
        case kOpenSession:
            return "初始化网络";
        case kConnect:
            return "初始化连接";
        case kOpenRequest:
            return "开始通信";
        case kSend:
            return "发送文件";
        case kWaitReply:
            return "等待回应";
        case kDone:
            return "完成";
        case kFailed | kOpenFile:
            return "打开文件失败";
        case kFailed | kOpenSession:
            return "初始化网络失败";
        case kFailed | kConnect:
            return "初始化连接失败";
        case kFailed | kOpenRequest:
            return "无法开始通信";
        case kFailed | kSend:
            return "文件传输过程失败";
        case kFailed | kWaitReply:
            return "等待回应失败";
        default:
            return "";
    }
}

CHttpUploadFileProc::CHttpUploadFileProc(std::string file_path, std::string host,
                                         std::uint16_t port, std::string user_name,
                                         std::string version, Notify notify)
    : file_path_(std::move(file_path)),
      host_(std::move(host)),
      port_(port),
      user_name_(std::move(user_name)),
      version_(std::move(version)),
      notify_(std::move(notify)) {}

CHttpUploadFileProc::~CHttpUploadFileProc() {
    // The thread uses this object's members, so it has to end before they go. An upload that was
    // never started has nothing to join.
    if (thread_.joinable()) thread_.join();
}

// To be called once: assigning to thread_ while it is still joinable would terminate the program.
// finished_ is set after run() returns by whichever path, so by then succeeded_ has its final
// value.
void CHttpUploadFileProc::start() {
    thread_ = std::thread([this] {
        run();
        finished_.store(true);
    });
}

void CHttpUploadFileProc::cancel() {
    // Waits for a callback in progress; once cancel() returns, no further one begins.
    std::lock_guard guard(lock_);
    cancelled_ = true;
}

bool CHttpUploadFileProc::cancelled() {
    std::lock_guard guard(lock_);
    return cancelled_;
}

// The check and the callback share one lock, so a cancel cannot slip between them. The callback
// therefore must not call cancel() on this object, as the mutex is not recursive.
bool CHttpUploadFileProc::post(std::uint32_t code, std::uint32_t value) {
    std::lock_guard guard(lock_);
    if (cancelled_) return false;
    if (notify_) notify_(code, value);
    return true;
}

std::string CHttpUploadFileProc::form_head(const std::string& user_name,
                                           const std::string& file_name,
                                           const std::string& version) {
    const std::string boundary = kBoundary;
    std::string head = "--" + boundary + "\r\n";
    for (const auto& [name, value] :
         {std::pair{"UserName", user_name}, {"FileName", file_name}, {"Serial", version}}) {
        // Each field ends with the boundary line that opens the next part, which is why the file's
        // part below starts directly with its header.
        head += std::string("Content-Disposition: form-data; name=\"") + name + "\"\r\n\r\n" +
                value + "\r\n--" + boundary + "\r\n";
    }
    head += "Content-Disposition: form-data; name=\"filedata\"; filename=\"" + file_name +
            "\"\r\nContent-Type: application/octet-stream\r\n\r\n";
    return head;
}

std::string CHttpUploadFileProc::lookup_host(const std::string& host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        return host.substr(1, host.size() - 2);
    return host;
}

std::string CHttpUploadFileProc::request_head(const std::string& host, std::uint16_t port,
                                              std::uint64_t content_length) {
    // Brackets are stripped first and then added again, so "::1" and "[::1]" with port 80 both
    // give "[::1]:80".
    const std::string bare = lookup_host(host);
    // An IPv6 literal goes in brackets, as in an address.
    const std::string authority = (bare.find(':') != std::string::npos ? "[" + bare + "]" : bare) +
                                  ":" + std::to_string(port);
    return "POST /report.ashx HTTP/1.1\r\nHost: " + authority +
           "\r\nUser-Agent: KemoClient\r\nCache-Control: no-cache\r\nConnection: close\r\n"
           "Content-Type: multipart/form-data; boundary=" +
           std::string(kBoundary) + "\r\nContent-Length: " + std::to_string(content_length) +
           "\r\n\r\n";
}

std::string CHttpUploadFileProc::form_tail() {
    // The leading line break ends the file's bytes, and the two hyphens after the boundary mark
    // the end of the form.
    return std::string("\r\n--") + kBoundary + "--\r\n";
}

void CHttpUploadFileProc::run() {
    // 1-2. The file.
    between_steps(kOpenFile);
    if (!post(kOpenFile)) return;
    std::ifstream file(file_path_, std::ios::binary | std::ios::ate);
    if (!file) {
        post(kFailed | kOpenFile);
        return;
    }
    // The file was opened at its end, so the position is its size. The Content-Length is built on
    // this value before any of the file is read.
    const std::uint64_t size = std::uint64_t(file.tellg());
    file.seekg(0);
    if (!post(kProgress, 5)) return;
    // 3. Nothing to set up for a plain socket beyond the name look-up of the next step.
    between_steps(kOpenSession);
    if (!post(kOpenSession)) return;
    // 4. Connect.
    between_steps(kConnect);
    if (!post(kConnect)) return;
    const int fd = connect_to(host_, port_);
    if (fd < 0) {
        post(kFailed | kConnect);
        return;
    }
    // Closes the socket on every return from here on.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // 5. The request.
    between_steps(kOpenRequest);
    if (!post(kOpenRequest)) return;
    const std::string::size_type slash = file_path_.find_last_of("/\\");
    const std::string name = !sent_name_.empty()          ? sent_name_
                             : slash == std::string::npos ? file_path_
                                                          : file_path_.substr(slash + 1);
    const std::string head = form_head(user_name_, name, version_);
    const std::string tail = form_tail();
    // The length covers the whole body: a head of 400 bytes, a file of 5000 and a tail of 50 make
    // 5450.
    const std::string request = request_head(host_, port_, head.size() + size + tail.size());
    // 6. Headers and the form's head.
    if (!post(kProgress, 10)) return;
    if (!send_all(fd, request.data(), request.size()) || !send_all(fd, head.data(), head.size())) {
        post(kFailed | kOpenRequest);
        return;
    }
    // 7. The file in pieces.
    between_steps(kSend);
    if (!post(kSend)) return;
    std::vector<char> piece(1024);
    std::uint64_t sent = 0;
    // An empty file skips the loop, and with it the division by size. A file that has become
    // shorter ends in a read of 0 bytes and counts as a failed send.
    while (sent < size) {
        file.read(piece.data(), std::streamsize(piece.size()));
        const std::streamsize n = file.gcount();
        if (n <= 0 || !send_all(fd, piece.data(), std::size_t(n))) {
            post(kFailed | kSend);
            return;
        }
        sent += std::uint64_t(n);
        // The file takes the range from 10 to 90 percent: with 2048 bytes, the first piece reports
        // 50 and the second 90.
        if (!post(kProgress, std::uint32_t(10 + 80 * sent / size))) return;
    }
    // 8. The tail and the answer.
    between_steps(kWaitReply);
    if (!send_all(fd, tail.data(), tail.size())) {
        post(kFailed | kSend);
        return;
    }
    if (!post(kWaitReply)) return;
    char answer[64] = {};
    std::size_t got = 0;
    // The status line may arrive in pieces. Twelve bytes reach through "HTTP/1.1 200", where index
    // 9 is the first digit of the status, so 204 passes and 404 fails.
    while (got < 12) {
        const ssize_t n = ::recv(fd, answer + got, sizeof answer - 1 - got, 0);
        if (n <= 0) break;
        got += std::size_t(n);
    }
    // "HTTP/1.1 200 ..."
    if (got < 12 || std::string(answer, 9).rfind("HTTP/1.", 0) != 0 || answer[9] != '2') {
        post(kFailed | kWaitReply);
        return;
    }
    // 9. Done.
    if (!post(kProgress, 100)) return;
    // A cancel that comes before this point leaves the upload not succeeded, even though the
    // server has accepted it.
    if (post(kDone)) succeeded_.store(true);
}

}  // namespace kemo
