#pragma once
// The upload of a crash report: one file sent to "/report.ashx" on the web back end as a
// multipart form ("UserName", "FileName", "Serial", then the file as "filedata"), on a
// thread of its own, reporting each step through a progress callback. A cancel stops it
// between steps; after that no more progress is reported, the completion code included.
//
// The object owns its thread: the destructor cancels nothing but waits for it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace kemo {

namespace upload_code {
inline constexpr std::uint32_t kOpenFile = 0x40201;     // "打开文件"
inline constexpr std::uint32_t kOpenSession = 0x40202;  // "初始化网络"
inline constexpr std::uint32_t kConnect = 0x40203;      // "初始化连接"
inline constexpr std::uint32_t kOpenRequest = 0x40204;  // "开始通信"
inline constexpr std::uint32_t kSend = 0x40205;         // "发送文件"
inline constexpr std::uint32_t kWaitReply = 0x40206;    // "等待回应"
inline constexpr std::uint32_t kProgress = 0x40200;     // value: percentage
inline constexpr std::uint32_t kDone = 0x40300;         // "完成"
inline constexpr std::uint32_t kFailed = 0x80000000;    // added to the step that failed
}  // namespace upload_code

// The display text of a progress code ("" for kProgress and unknown codes).
const char* upload_code_text(std::uint32_t code);

class CHttpUploadFileProc {
  public:
    // Called on the upload thread with a code and its value (the percentage of kProgress).
    using Notify = std::function<void(std::uint32_t code, std::uint32_t value)>;

    CHttpUploadFileProc(std::string file_path, std::string host, std::uint16_t port,
                        std::string user_name, std::string version, Notify notify = {});
    virtual ~CHttpUploadFileProc();
    CHttpUploadFileProc(const CHttpUploadFileProc&) = delete;
    CHttpUploadFileProc& operator=(const CHttpUploadFileProc&) = delete;

    // The file name the form carries (before start()); by default the file's own.
    void send_as(std::string file_name) { sent_name_ = std::move(file_name); }
    // Runs the upload on a new thread and returns at once.
    void start();
    bool finished() const { return finished_.load(); }
    void cancel();
    // Whether the server took the report (every step succeeded, not cancelled).
    bool succeeded() const { return succeeded_.load(); }

    static constexpr const char* kBoundary = "---------------------------7d629031603ca";

    // The form before and after the file's bytes.
    static std::string form_head(const std::string& user_name, const std::string& file_name,
                                 const std::string& version);
    static std::string form_tail();
    // The request's head for a body of `content_length` bytes. `host` may be a name, an
    // IPv4 address or an IPv6 address, bare or in brackets.
    static std::string request_head(const std::string& host, std::uint16_t port,
                                    std::uint64_t content_length);
    // The host as the name look-up takes it: an IPv6 address without its brackets.
    static std::string lookup_host(const std::string& host);

  protected:
    // Between the steps of the upload: a test stops here to cancel at a known point.
    virtual void between_steps(std::uint32_t next_code) { (void)next_code; }

  private:
    void run();
    bool cancelled();
    // Reports unless cancelled; false when cancelled.
    bool post(std::uint32_t code, std::uint32_t value = 0);

    const std::string file_path_, host_;
    const std::uint16_t port_;
    const std::string user_name_, version_;
    std::string sent_name_;
    Notify notify_;
    std::mutex lock_;
    bool cancelled_ = false;
    std::atomic<bool> finished_{false};
    std::atomic<bool> succeeded_{false};
    std::thread thread_;
};

}  // namespace kemo
