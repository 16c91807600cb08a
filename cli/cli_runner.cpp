/*
 * Runs one kemo-cli command against a client and turns the outcome into an exit status. The client
 * delivers messages through on_message(), which queues copies under mutex_; the thread in run()
 * takes them out with next(). run() logs in first and then starts the command, which sends its
 * call and picks the answers out of the queue by their sign. Results go to out_ and explanations
 * of failures to err_, so that output can be piped. interrupt() wakes a waiting command and makes
 * it end.
 */
#include "cli_runner.h"

#include <algorithm>

#include "clientcomm/sotp_vocabulary.h"
#include "info/information_record.h"
#include "market/market_counter.h"
#include "market/market_store.h"
#include "market_report.h"
#include "notice_output.h"
#include "publish_check.h"

namespace kemo::cli {
namespace {

using namespace std::chrono_literals;

// The server's own text is used for a server error alone, and then just when there is one. A
// result without a case shows its number, so it can still be told apart.
std::string login_failure_text(std::int32_t result, const std::string& server_message) {
    switch (result) {
        case result::kAlreadyLoggedIn:
            return "此帐号已登录！";
        case result::kWrongPassword:
            return "用户名或密码错误！";
        case result::kLocked:
            return "您的网络异常，请检查您的网络，在确保网络畅通之后重新登陆。";
        case result::kServerError:
            return server_message.empty() ? "服务器错误！" : server_message;
        default:
            return "登录失败（结果 " + std::to_string(result) + "）";
    }
}

// Results without a case share the last text. publish() prints the number beside it, which keeps
// them distinguishable.
std::string publish_result_text(std::int32_t result) {
    switch (result) {
        case result::kOk:
            return "信息发布成功！";
        case result::kTestUser:
            return "测试用户不允许发布信息！";
        case result::kDailyLimit:
            return "您今天发布信息条数已达上限！";
        case result::kTooFrequent:
            return "您发布信息过于频繁！";
        default:
            return "因网络错误，信息发布失败，请重新发布！";
    }
}

// Rows in one page of a list. The loops below use it to work out where a page ends, so it has to
// match the size of the pages the server sends.
constexpr int kPageRows = 30;

}  // namespace

CliRunner::CliRunner(Options options, IClient& client, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), client_(client), out_(out), err_(err) {}

void CliRunner::on_message(const IResponse& message) {
    // The message lives only during this call: keep a copy for the command's thread.
    const auto* parsed = dynamic_cast<const CPPSotp2*>(&message);
    // Responses of another type are dropped, since the commands read fields that the interface
    // alone does not offer.
    if (parsed == nullptr) return;
    {
        std::lock_guard lock(mutex_);
        // Held as a shared pointer to const, so taking a message out of the queue does not copy
        // its contents again.
        messages_.push_back(std::make_shared<const CPPSotp2>(*parsed));
    }
    cv_.notify_all();
}

// The flag is not cleared again: after this call each next() returns nothing, and the command in
// progress comes to its end.
void CliRunner::interrupt() {
    {
        std::lock_guard lock(mutex_);
        interrupted_ = true;
    }
    cv_.notify_all();
}

// Takes the oldest message, waiting for one if need be. An empty result means either that the
// deadline passed or that interrupt() was called; interrupted() tells which. Without a deadline,
// the interrupt alone can end the wait empty-handed.
std::optional<CliRunner::Message> CliRunner::next(std::optional<Clock::time_point> deadline) {
    std::unique_lock lock(mutex_);
    // Evaluated under the lock, also after spurious wakeups, so a wait ends just when there is
    // something to act on.
    auto ready = [&] { return interrupted_ || !messages_.empty(); };
    if (deadline) {
        // Checked first: a steady stream of messages must not carry a wait past its end.
        if (Clock::now() >= *deadline) return std::nullopt;
        if (!cv_.wait_until(lock, *deadline, ready)) return std::nullopt;
    } else {
        cv_.wait(lock, ready);
    }
    // An interrupt goes before messages still in the queue, so a long backlog does not delay the
    // end.
    if (interrupted_) return std::nullopt;
    Message message = messages_.front();
    messages_.pop_front();
    return message;
}

// Drops messages until one with this sign comes. The deadline is fixed once for the whole search,
// so unrelated messages do not extend it.
std::optional<CliRunner::Message> CliRunner::next_with_sign(std::int32_t sign) {
    const auto deadline = timeout_from_now();
    for (;;) {
        auto message = next(deadline);
        if (!message || (!(*message)->is_open() && (*message)->get_sign() == sign)) return message;
    }
}

bool CliRunner::interrupted() {
    std::lock_guard lock(mutex_);
    return interrupted_;
}

// Gives the exit status when the message ends the session, and nothing when the command should go
// on. The loops call it before looking at their own signs.
std::optional<int> CliRunner::session_ended(const CPPSotp2& m) {
    if (m.is_open()) return std::nullopt;
    if (m.get_sign() == sign::kLoggedInElsewhere) {
        err_ << "kemo-cli: the account was logged in elsewhere\n";
        return kFailed;
    }
    if (m.get_sign() == sign::kServerLogout) {
        err_ << "kemo-cli: the server ended the session: " << m.get_string("Reason") << "\n";
        return kFailed;
    }
    return std::nullopt;
}

// A failed login gives its own status and no command is started.
int CliRunner::run(const std::string& password) {
    if (int status = log_in(password); status != kOk) return status;
    const std::string& c = options_.command;
    if (c == "follow") return follow();
    if (c == "search") return search();
    if (c == "mine") return mine();
    if (c == "publish") return publish();
    if (c == "market") return market();
    // The call is sent while the argument is evaluated, before simple_call() begins to wait. An
    // answer that arrives in between stays in the queue.
    if (c == "phone") return simple_call(client_.GetInfoPhone(options_.id), sign::kPhone);
    if (c == "user") return simple_call(client_.GetUserInfo(options_.id), sign::kUserInfo);
    if (c == "delete") return simple_call(client_.DeleteMyMsg(options_.id), sign::kDelete);
    if (c == "traded") return simple_call(client_.TradedMyMsg(options_.id), sign::kTraded);
    err_ << "kemo-cli: unknown command " << c << "\n";
    return kUsageError;
}

int CliRunner::log_in(const std::string& password) {
    // One deadline covers both the connection and the login, so the two together take no longer
    // than --timeout.
    const auto deadline = timeout_from_now();
    client_.start();
    bool opened = false;
    while (!opened) {
        auto message = next(deadline);
        if (!message) {
            err_ << "kemo-cli: the server cannot be reached\n";
            return kUnreachable;
        }
        // The account call waits for an open message that carries a result; anything else that
        // comes earlier is passed over.
        opened = (*message)->is_open() && (*message)->has_result();
    }
    client_.AccRegister(options_.user, password);
    for (;;) {
        auto message = next(deadline);
        if (!message) {
            err_ << "kemo-cli: the server did not answer the login\n";
            return kUnreachable;
        }
        // Other messages may come before the login answer. They are skipped without moving the
        // deadline.
        if ((*message)->get_sign() != sign::kLogin || (*message)->is_open()) continue;
        const std::int32_t result = (*message)->get_result();
        if (result == result::kOk) return kOk;
        client_.stop();
        err_ << "kemo-cli: " << login_failure_text(result, (*message)->get_string("Message"))
             << "\n";
        return kLoginFailed;
    }
}

// Flushed after each notice, so a program reading from a pipe gets it at once and not when a
// buffer fills.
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

// Prints notices until --count of them are out, the user interrupts or the session ends. The loop
// also handles the login answers that come after a reconnection.
int CliRunner::follow() {
    client_.CityChange(options_.city, options_.type);
    // The follow call is answered at once; the notices after it come when they come.
    std::optional<Clock::time_point> answer_due = timeout_from_now();
    int printed = 0;
    for (;;) {
        auto message = next(answer_due);
        if (!message) {
            // Interrupting is the normal way to end an open-ended follow, so it counts as success.
            // The list commands treat it as a failure, because their output is then incomplete.
            if (interrupted()) return kOk;
            err_ << "kemo-cli: the server did not answer the follow call\n";
            return kFailed;
        }
        const CPPSotp2& m = **message;
        if (m.is_open()) continue;
        if (auto ended = session_ended(m)) return *ended;
        switch (m.get_sign()) {
            case sign::kLogin:
                // The first login was already consumed by log_in(), so a login answer seen here
                // belongs to a later one. If it is refused there is nothing left to follow.
                if (m.get_result() != result::kOk) {
                    err_ << "kemo-cli: "
                         << login_failure_text(m.get_result(), m.get_string("Message")) << "\n";
                    return kLoginFailed;
                }
                // Logged in again after a reconnection: follow the city again.
                client_.reset_current_city();
                // The answer to this second call is due within the timeout again, although the
                // wait had become unlimited. Its count is printed like the first one, while the
                // number of printed notices carries on.
                client_.CityChange(options_.city, options_.type);
                answer_due = timeout_from_now();
                break;
            case sign::kCityChange:
                if (m.get_result() != result::kOk) {
                    err_ << "kemo-cli: the server follows no city " << options_.city << " (result "
                         << m.get_result() << ")\n";
                    return kFailed;
                }
                // The call has been answered, so the waits from here on have no deadline: a quiet
                // city is not an error.
                answer_due.reset();
                print_count(std::max(0, m.get_int("MsgCount")));
                break;
            case sign::kHistoryRow:
            case sign::kLiveNotice:
                print_notice(m);
                // History rows and live notices both count towards --count. With --count 2 the
                // second one printed ends the command; without the option the counter is not
                // touched.
                if (options_.count && ++printed >= *options_.count) return kOk;
                break;
            case sign::kServiceNotice:
                out_ << (options_.json ? service_notice_json_line(m) : service_notice_text_line(m))
                     << std::flush;
                break;
            default:
                break;
        }
    }
}

// Prints the count, then the lines of the list: the first page, or --count lines
// fetched page by page, never more than the count says exist. Each wait ends after
// --timeout without progress.
int CliRunner::list_notices(int count_sign) {
    auto deadline = timeout_from_now();
    // -1 means that the count has not come yet. Rows are ignored until it has, and a second count
    // message is ignored afterwards.
    int expected = -1;
    int printed = 0;
    int page = 1;
    for (;;) {
        auto message = next(deadline);
        if (!message) {
            if (interrupted()) return kFailed;
            if (expected < 0) {
                err_ << "kemo-cli: no answer from the server\n";
            } else {
                err_ << "kemo-cli: " << printed << " of " << expected
                     << " lines came before the timeout\n";
            }
            return kFailed;
        }
        const CPPSotp2& m = **message;
        if (m.is_open()) continue;
        if (auto ended = session_ended(m)) return *ended;
        const int message_sign = m.get_sign();
        if (message_sign == count_sign && expected < 0) {
            if (m.get_result() != result::kOk) {
                err_ << "kemo-cli: the server refused the query (result " << m.get_result() << ")";
                if (const std::string why = m.get_string("Message"); !why.empty())
                    err_ << ": " << why;
                err_ << "\n";
                return kFailed;
            }
            const int count = std::max(0, m.get_int("MsgCount"));
            print_count(count);
            // Without --count one page at most is listed: 100 matches give 30 lines. With --count
            // 45 the list goes on to 45, or to the number of matches if that is smaller.
            expected = std::min(count, options_.count.value_or(kPageRows));
        } else if (message_sign == sign::kSearchRow && expected >= 0) {
            print_notice(m);
            ++printed;
            // The last line of a page (or as many lines) asks for the next page.
            if (printed < expected &&
                (m.get_int("LineNum") >= page * kPageRows - 1 || printed >= page * kPageRows)) {
                ++page;
                if (!client_.SearchPageMsg(page)) {
                    err_ << "kemo-cli: the connection was lost after " << printed << " of "
                         << expected << " lines\n";
                    return kFailed;
                }
            }
        } else if (message_sign == sign::kSearchPage && expected >= 0 &&
                   m.get_result() != result::kOk) {
            // Covers a list that ran out of pages before the expected number of lines had come.
            err_ << "kemo-cli: " << printed << " of " << expected
                 << " lines: the server has no page " << page << "\n";
            return kFailed;
        } else {
            // Skips the new deadline below, so a stream of unrelated messages cannot keep a
            // stalled list waiting for ever.
            continue;  // live notices of a search and anything else are not part of the list
        }
        deadline = timeout_from_now();
        // Also ends an empty list right after its count, since 0 of 0 lines are printed.
        if (printed >= expected) return kOk;
    }
}

int CliRunner::search() {
    if (!client_.SearchMsg(options_.cities, options_.key1, options_.key2, options_.type)) {
        return not_sent();
    }
    return list_notices(sign::kSearch);
}

// Differs from search() in the call and in the sign of its count message; the rows of both lists
// arrive under the same sign.
int CliRunner::mine() {
    if (!client_.GetMyMsg()) return not_sent();
    return list_notices(sign::kMyMessages);
}

// Reads the city's list page by page, newest line first, until a page reaches back
// before the first hour asked for or the list ends, then counts what it read as the
// market view does and prints the figures. Live notices of the city are not counted:
// the command reports the server's history, whatever arrives while it reads.
int CliRunner::market() {
    const MarketHour last = local_market_hour_now();
    // Both ends belong to the span: if the current hour is number 1000 and 24 hours are asked for,
    // the first is 977.
    const MarketHour first = last - options_.hours + 1;
    if (!client_.CityChange(options_.city, 0)) return not_sent();

    std::vector<InformationRecord> lines;
    auto deadline = timeout_from_now();
    int expected = -1;
    int page = 1;
    // Noted when a line is older than the span, but acted on at the end of the page, so the page
    // in progress is still read in full.
    bool reached_back = false;
    bool complete = false;
    while (!complete) {
        auto message = next(deadline);
        if (!message) {
            if (interrupted()) return kFailed;
            if (expected < 0) {
                err_ << "kemo-cli: the server did not answer the follow call\n";
            } else {
                err_ << "kemo-cli: " << lines.size() << " of " << expected
                     << " lines came before the timeout\n";
            }
            return kFailed;
        }
        const CPPSotp2& m = **message;
        if (m.is_open()) continue;
        if (auto ended = session_ended(m)) return *ended;
        const int message_sign = m.get_sign();
        if (message_sign == sign::kCityChange && expected < 0) {
            if (m.get_result() != result::kOk) {
                err_ << "kemo-cli: the server follows no city " << options_.city << " (result "
                     << m.get_result() << ")\n";
                return kFailed;
            }
            expected = std::max(0, m.get_int("MsgCount"));
            // A city without any lines leaves the loop at once and still gets a report.
            complete = expected == 0;
        } else if (message_sign == sign::kHistoryRow && expected >= 0) {
            InformationRecord& line = lines.emplace_back();
            line.fill_from_response(m);
            // The hour is empty when the time cannot be read. Such a line is kept, but it does not
            // count as a sign that the reading has gone back far enough.
            const auto hour = hour_of_send_time(line.SendTime, last);
            // Lines come newest first: one before the first hour ends the reading with
            // its page.
            if (hour && *hour < first) reached_back = true;
            const int count = static_cast<int>(lines.size());
            const bool page_done = m.get_int("LineNum") >= page * kPageRows - 1 ||
                                   count >= page * kPageRows || count >= expected;
            if (page_done) {
                // With 100 lines expected, the reading stops after 30 if one of them lies before
                // the first hour; otherwise page 2 is requested.
                complete = count >= expected || reached_back;
                if (!complete) {
                    ++page;
                    if (!client_.GetHistoryMsg(page)) {
                        err_ << "kemo-cli: the connection was lost after " << count << " of "
                             << expected << " lines\n";
                        return kFailed;
                    }
                }
            }
        } else if (message_sign == sign::kHistoryPage && expected >= 0 &&
                   m.get_result() != result::kOk) {
            complete = true;  // the list ended sooner than its count said
        } else {
            // As in the lists above, messages that do not belong to the history leave the deadline
            // where it was.
            continue;  // live notices and anything else are not part of the history
        }
        deadline = timeout_from_now();
    }

    // Counted like the market view counts history pages: each notice once.
    MarketStore store;
    // The figures are built in a store of their own in memory, filled from the lines just read and
    // gone when the command ends.
    store.open_in_memory();
    MarketCounter counter(last);
    // Lines older than the first hour, read with the last page, are counted as well. The report is
    // given the last hour and the number of hours to set its span.
    for (const InformationRecord& line : lines) counter.count(line, NoticeOrigin::history);
    std::vector<CountedNotice> batch;
    // The counter gathers the notices and hands them over as one batch, so the store is filled
    // once, before the report reads it.
    counter.take(batch);
    store.add(batch, last);

    const MarketReport report = market_report(store, options_.city, last, options_.hours);
    out_ << (options_.json ? market_report_json(report) : market_report_text(report)) << std::flush;
    return kOk;
}

// The reason always goes to err_; with --json a machine-readable object goes to out_ as well. The
// field is included when the refusal names one, and the seconds when sending is throttled.
int CliRunner::report_refusal(const PublishRefusal& refusal) {
    err_ << "kemo-cli: publish refused: " << refusal.text << "\n";
    if (options_.json) {
        Json::Value value(Json::objectValue);
        value["refused"] = refusal_name(refusal.kind);
        value["reason"] = refusal.text;
        if (!refusal.field.empty()) value["field"] = refusal.field;
        if (refusal.kind == PublishRefusal::Kind::Throttled) value["seconds"] = refusal.seconds;
        out_ << json_line(value) << std::flush;
    }
    return kFailed;
}

int CliRunner::publish() {
    // The client object only says whether the call went out: find the reason first.
    if (auto refused = check_publication(client_, options_)) return report_refusal(*refused);
    // The destination comes before the origin in this call. Both are plain strings, so swapping
    // them would compile and publish the notice the wrong way round.
    if (!client_.LogisticInfoSend(options_.type, options_.to_city, options_.from_city,
                                  options_.message, options_.tel)) {
        // The checks above passed but the call still did not go out, so the reason is looked up
        // again from the client's present state.
        return report_refusal(explain_unsent(client_, options_));
    }
    // No answer in time is reported as a failure, although the notice has been sent by then and
    // its fate is not known here.
    auto message = next_with_sign(sign::kPublish);
    if (!message) {
        err_ << "kemo-cli: no answer from the server\n";
        return kFailed;
    }
    const std::int32_t result = (*message)->get_result();
    const std::string server_message = (*message)->get_string("Message");
    // The server's answer goes to out_ whether it accepted the notice or not; the exit status
    // tells the two apart. The message is left out when the server sent none.
    if (options_.json) {
        Json::Value value(Json::objectValue);
        value["sign"] = sign::kPublish;
        value["result"] = result;
        if (!server_message.empty()) value["Message"] = server_message;
        out_ << json_line(value);
    } else {
        out_ << "result " << result << ": " << publish_result_text(result);
        if (!server_message.empty()) out_ << " (" << server_message << ")";
        out_ << "\n";
    }
    out_ << std::flush;
    return result == result::kOk ? kOk : kFailed;
}

int CliRunner::not_sent() {
    err_ << "kemo-cli: not connected to the server; the call was not sent\n";
    return kFailed;
}

// Shared by the commands that send one call and print one answer. sent is the client's own word on
// whether the call went out; if it did not, waiting for an answer would just use up the timeout.
int CliRunner::simple_call(bool sent, int sign) {
    if (!sent) return not_sent();
    auto message = next_with_sign(sign);
    if (!message) {
        err_ << "kemo-cli: no answer from the server\n";
        return kFailed;
    }
    out_ << (options_.json ? answer_json_line(**message) : answer_text(**message)) << std::flush;
    // The answer is printed even when the server refused the call, so its result can be read while
    // the status reports the failure.
    return (*message)->get_result() == result::kOk ? kOk : kFailed;
}

}  // namespace kemo::cli
