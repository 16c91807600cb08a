#include "cli_runner.h"

#include <algorithm>

#include "notice_output.h"

namespace kemo::cli {
namespace {

using namespace std::chrono_literals;

std::string login_failure_text(std::int32_t result, const std::string& server_message) {
    switch (result) {
        case 10:
            return "此帐号已登录！";
        case 11:
            return "用户名或密码错误！";
        case 12:
            return "您的网络异常，请检查您的网络，在确保网络畅通之后重新登陆。";
        case -1:
            return server_message.empty() ? "服务器错误！" : server_message;
        default:
            return "登录失败（结果 " + std::to_string(result) + "）";
    }
}

std::string publish_result_text(std::int32_t result) {
    switch (result) {
        case 0:
            return "信息发布成功！";
        case 1:
            return "测试用户不允许发布信息！";
        case 2:
            return "您今天发布信息条数已达上限！";
        case 3:
            return "您发布信息过于频繁！";
        default:
            return "因网络错误，信息发布失败，请重新发布！";
    }
}

constexpr int kPageRows = 30;

}  // namespace

CliRunner::CliRunner(Options options, IClient& client, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), client_(client), out_(out), err_(err) {}

void CliRunner::on_message(const IResponse& message) {
    // The message lives only during this call: keep a copy for the command's thread.
    const auto* parsed = dynamic_cast<const CPPSotp2*>(&message);
    if (parsed == nullptr) return;
    {
        std::lock_guard lock(mutex_);
        messages_.push_back(std::make_shared<const CPPSotp2>(*parsed));
    }
    cv_.notify_all();
}

void CliRunner::interrupt() {
    {
        std::lock_guard lock(mutex_);
        interrupted_ = true;
    }
    cv_.notify_all();
}

std::optional<CliRunner::Message> CliRunner::next(
    std::optional<std::chrono::milliseconds> timeout) {
    std::unique_lock lock(mutex_);
    auto ready = [&] { return interrupted_ || !messages_.empty(); };
    if (timeout) {
        if (!cv_.wait_for(lock, *timeout, ready)) return std::nullopt;
    } else {
        cv_.wait(lock, ready);
    }
    if (interrupted_) return std::nullopt;
    Message message = messages_.front();
    messages_.pop_front();
    return message;
}

std::optional<CliRunner::Message> CliRunner::next_with_sign(std::int32_t sign) {
    auto message = next(options_.timeout);
    while (message && (*message)->get_sign() != sign) message = next(options_.timeout);
    return message;
}

int CliRunner::run(const std::string& password) {
    if (int status = log_in(password); status != kOk) return status;
    const std::string& c = options_.command;
    if (c == "follow") return follow();
    if (c == "search") return search();
    if (c == "mine") return mine();
    if (c == "publish") return publish();
    if (c == "phone") {
        client_.GetInfoPhone(options_.id);
        return simple_call(13);
    }
    if (c == "user") {
        client_.GetUserInfo(options_.id);
        return simple_call(9);
    }
    if (c == "delete") {
        client_.DeleteMyMsg(options_.id);
        return simple_call(21);
    }
    if (c == "traded") {
        client_.TradedMyMsg(options_.id);
        return simple_call(25);
    }
    err_ << "kemo-cli: unknown command " << c << "\n";
    return kUsageError;
}

int CliRunner::log_in(const std::string& password) {
    const auto deadline = std::chrono::steady_clock::now() + options_.timeout;
    auto remaining = [&] {
        return std::max(0ms, std::chrono::duration_cast<std::chrono::milliseconds>(
                                 deadline - std::chrono::steady_clock::now()));
    };
    client_.start();
    bool opened = false;
    while (!opened) {
        auto message = next(remaining());
        if (!message) {
            err_ << "kemo-cli: the server cannot be reached\n";
            return kUnreachable;
        }
        opened = (*message)->is_open() && (*message)->has_result();
    }
    client_.AccRegister(options_.user, password);
    for (;;) {
        auto message = next(remaining());
        if (!message) {
            err_ << "kemo-cli: the server did not answer the login\n";
            return kUnreachable;
        }
        if ((*message)->get_sign() != 1 || (*message)->is_open()) continue;
        const std::int32_t result = (*message)->get_result();
        if (result == 0) return kOk;
        client_.stop();
        err_ << "kemo-cli: " << login_failure_text(result, (*message)->get_string("Message")) << "\n";
        return kLoginFailed;
    }
}

void CliRunner::print_notice(const IResponse& message) {
    out_ << (options_.json ? notice_json_line(message) : notice_text_line(message)) << std::flush;
}

void CliRunner::print_count(int count) {
    if (options_.json) {
        out_ << "{\"count\":" << count << "}\n" << std::flush;
    } else {
        out_ << "count: " << count << "\n" << std::flush;
    }
}

int CliRunner::follow() {
    client_.CityChange(options_.city, options_.type);
    int printed = 0;
    for (;;) {
        auto message = next(std::nullopt);
        if (!message) return kOk;  // interrupted
        const CPPSotp2& m = **message;
        switch (m.get_sign()) {
            case 1:
                if (m.get_result() != 0) {
                    err_ << "kemo-cli: "
                         << login_failure_text(m.get_result(), m.get_string("Message")) << "\n";
                    return kLoginFailed;
                }
                // Logged in again after a reconnection: follow the city again.
                client_.reset_current_city();
                client_.CityChange(options_.city, options_.type);
                break;
            case 3:
                print_count(std::max(0, m.get_int("MsgCount")));
                break;
            case 2:
            case 10:
                print_notice(m);
                if (options_.count && ++printed >= *options_.count) return kOk;
                break;
            case 14:
                err_ << "kemo-cli: the account was logged in elsewhere\n";
                return kFailed;
            case 15:
                err_ << "kemo-cli: the server ended the session: " << m.get_string("Reason") << "\n";
                return kFailed;
            default:
                break;
        }
    }
}

// Waits for the answer carrying the count, then prints the page that follows (or
// --count notices, live ones included).
int CliRunner::list_notices(int count_sign, int page_sign, int live_sign) {
    int expected = -1;
    int printed = 0;
    for (;;) {
        const bool waiting_for_page = expected < 0 || !options_.count;
        auto message = next(waiting_for_page ? std::optional(std::chrono::milliseconds(options_.timeout))
                                             : std::nullopt);
        if (!message) {
            if (expected < 0) {
                err_ << "kemo-cli: no answer from the server\n";
                return kFailed;
            }
            return printed >= expected ? kOk : kFailed;
        }
        const CPPSotp2& m = **message;
        if (m.get_sign() == count_sign && expected < 0) {
            const int count = std::max(0, m.get_int("MsgCount"));
            print_count(count);
            expected = options_.count.value_or(std::min(count, kPageRows));
            if (printed >= expected) return kOk;
        } else if (m.get_sign() == page_sign || (live_sign != 0 && m.get_sign() == live_sign)) {
            print_notice(m);
            if (expected >= 0 && ++printed >= expected) return kOk;
        }
    }
}

int CliRunner::search() {
    client_.SearchMsg(options_.cities, options_.key1, options_.key2, options_.type);
    return list_notices(6, 11, 12);
}

int CliRunner::mine() {
    client_.GetMyMsg();
    return list_notices(22, 11, 0);
}

int CliRunner::publish() {
    std::int32_t result = 3;  // what a refused publication reports
    if (client_.LogisticInfoSend(options_.type, options_.to_city, options_.from_city,
                                 options_.message, options_.tel)) {
        auto message = next_with_sign(7);
        if (!message) {
            err_ << "kemo-cli: no answer from the server\n";
            return kFailed;
        }
        result = (*message)->get_result();
    }
    if (options_.json) {
        out_ << "{\"sign\":7,\"result\":" << result << "}\n";
    } else {
        out_ << "result " << result << ": " << publish_result_text(result) << "\n";
    }
    return result == 0 ? kOk : kFailed;
}

int CliRunner::simple_call(int sign) {
    auto message = next_with_sign(sign);
    if (!message) {
        err_ << "kemo-cli: no answer from the server\n";
        return kFailed;
    }
    out_ << (options_.json ? answer_json_line(**message) : answer_text(**message)) << std::flush;
    return (*message)->get_result() == 0 ? kOk : kFailed;
}

}  // namespace kemo::cli
