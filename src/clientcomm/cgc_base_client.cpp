#include "cgc_base_client.h"

#include <algorithm>
#include <unistd.h>

#include <cstdio>

#include "business_rules.h"
#include "cgc_client_handler.h"
#include "cpp_sotp2.h"
#include "net_address.h"

namespace kemo {

CgcBaseClient::CgcBaseClient(ClientSettings settings, std::shared_ptr<const TickClock> clock)
    : settings_(std::move(settings)),
      clock_(std::move(clock)),
      crypter_(settings_.cipher_key),
      selector_(settings_.servers, settings_.fallback_host, settings_.probe_port, *clock_,
                settings_.probing),
      socket_(crypter_, CCESocket::Callbacks{
                            [this](std::string text) {
                                {
                                    std::lock_guard lock(queue_mutex_);
                                    queue_.push_back(std::move(text));
                                }
                                queue_cv_.notify_one();
                            },
                            [this] { report_lost(); },
                        }) {
    manager_ = std::jthread([this](std::stop_token stop) { manager_loop(stop); });
    dispatcher_ = std::jthread([this](std::stop_token stop) { dispatch_loop(stop); });
    keep_alive_ = std::jthread([this](std::stop_token stop) { keep_alive_loop(stop); });
    resend_timer_ = std::jthread([this](std::stop_token stop) { resend_loop(stop); });
}

CgcBaseClient::~CgcBaseClient() {
    manager_state_ = ManagerState::Stopped;
    destroying_ = true;
    connect_wake_.signal();
    for (std::jthread* thread : {&manager_, &dispatcher_, &keep_alive_, &resend_timer_}) {
        thread->request_stop();
    }
    // Each waiter checks its condition under its mutex: passing through the mutex before
    // notifying makes sure none of them checked before the stop and waits after it.
    wake_under(manager_mutex_, manager_cv_);
    wake_under(queue_mutex_, queue_cv_);
    wake_under(keep_alive_mutex_, keep_alive_cv_);
    manager_.join();
    socket_.close();
    dispatcher_.join();
    keep_alive_.join();
    resend_timer_.join();
}

void CgcBaseClient::wake_under(std::mutex& mutex, std::condition_variable& cv) {
    { std::lock_guard pass(mutex); }
    cv.notify_all();
}

// ---- connection and session ------------------------------------------------------

void CgcBaseClient::start() {
    if (socket_.state() == ConnectionState::Connected) return;
    manager_state_ = ManagerState::Started;
    {
        std::lock_guard lock(manager_mutex_);
        if (pass_running_) return;  // one pass at a time
        pass_requested_ = true;
    }
    manager_cv_.notify_all();
}

void CgcBaseClient::stop() {
    manager_state_ = ManagerState::Stopped;
    connect_wake_.signal();
    wake_under(manager_mutex_, manager_cv_);  // ends a pause of the manager at once
    socket_.close();  // closing, so no reconnection follows
    set_session_id(std::string());
    credentials_ = false;
    logged_in_ = false;
}

void CgcBaseClient::set_app_name(const std::string& name) { SotpCallTable2::set_app_name(name); }

void CgcBaseClient::report_lost() {
    set_session_id(std::string());
    logged_in_ = false;
    {
        std::lock_guard lock(manager_mutex_);
        lost_ = true;
    }
    manager_cv_.notify_all();
}

bool CgcBaseClient::pause(std::chrono::milliseconds duration) {
    std::unique_lock lock(manager_mutex_);
    return !manager_cv_.wait_for(lock, duration, [this] { return stopped() || destroying_; });
}

void CgcBaseClient::manager_loop(std::stop_token stop) {
    if (settings_.probing) selector_.sweep();
    while (!stop.stop_requested()) {
        bool run_pass = false;
        {
            std::unique_lock lock(manager_mutex_);
            manager_cv_.wait(lock, [&] { return pass_requested_ || lost_ || destroying_; });
            if (destroying_) return;
            if (lost_) {
                lost_ = false;
                pass_requested_ = false;
                lock.unlock();
                // The disconnect procedure: drop the connection, probe, wait, reconnect.
                socket_.close();
                if (stopped()) continue;
                selector_.sweep();
                if (!pause(settings_.reconnect_wait)) continue;
                run_pass = true;
            } else {
                pass_requested_ = false;
                run_pass = true;
            }
        }
        if (!run_pass) continue;
        {
            std::lock_guard lock(manager_mutex_);
            pass_running_ = true;
        }
        connect_pass(stop);
        std::lock_guard lock(manager_mutex_);
        pass_running_ = false;
    }
}

void CgcBaseClient::connect_pass(std::stop_token stop) {
    if (stopped()) return;
    // Forget a stop signal of an earlier pass.
    std::uint64_t drained;
    while (read(connect_wake_.fd(), &drained, sizeof drained) > 0) {
    }
    selector_.prepare_candidates();
    if (!socket_.open_socket()) {
        report_lost();
        return;
    }
    while (!stopped() && !stop.stop_requested()) {
        bool nothing_found = false;
        std::string address;
        if (auto candidate = selector_.take_candidate()) {
            address = *candidate;
        } else {
            auto fallback = resolve_ipv4(selector_.fallback_host());
            if (fallback) address = format_ipv4(*fallback);
            selector_.sweep();
            if (!pause(settings_.fallback_probe_wait)) return;
            if (auto first = selector_.candidates_from_results()) {
                address = *first;
            } else {
                nothing_found = true;
            }
        }
        const std::string preferred = selector_.preferred();
        if (selector_.forced() && !preferred.empty()) address = preferred;
        {
            std::lock_guard lock(state_mutex_);
            current_server_ = address;
        }
        if (!address.empty() &&
            socket_.connect_to(address, settings_.sotp_port, settings_.connect_timeout,
                               connect_wake_.fd())) {
            send_open();
            return;
        }
        if (nothing_found) {
            report_lost();
            return;
        }
    }
}

void CgcBaseClient::send_open() {
    if (!session_id().empty()) return;
    std::string text = build_open();
    if (!text.empty() && !socket_.send_message(text)) report_lost();
}

void CgcBaseClient::keep_alive_loop(std::stop_token stop) {
    while (!stop.stop_requested()) {
        {
            std::unique_lock lock(keep_alive_mutex_);
            keep_alive_cv_.wait(lock, [&] {
                return stop.stop_requested() || !session_id().empty();
            });
        }
        if (stop.stop_requested()) return;
        if (socket_.state() == ConnectionState::Connected) {
            std::string text = build_active(next_call_id());
            if (!text.empty() && !socket_.send_message(text)) report_lost();
        }
        std::unique_lock lock(keep_alive_mutex_);
        keep_alive_cv_.wait_for(lock, settings_.keep_alive_interval,
                                [&] { return stop.stop_requested(); });
    }
}

// ---- received messages -----------------------------------------------------------

void CgcBaseClient::dispatch_loop(std::stop_token stop) {
    for (;;) {
        std::string text;
        {
            std::unique_lock lock(queue_mutex_);
            queue_cv_.wait(lock, [&] { return stop.stop_requested() || !queue_.empty(); });
            if (stop.stop_requested()) return;
            text = std::move(queue_.front());
            queue_.pop_front();
        }
        try {
            handle_text(text);
        } catch (...) {
            // A handler that throws loses this message; the next one is handled normally.
        }
    }
}

void CgcBaseClient::handle_text(const std::string& text) {
    CPPSotp2 message;
    if (!message.parse(text)) return;

    const bool session_answer = message.has_result() && !message.is_call_message();
    if (session_answer && message.method() == SotpMethod::Open) {
        set_session_id(message.session_id());
        wake_under(keep_alive_mutex_, keep_alive_cv_);
    } else if (session_answer && message.method() == SotpMethod::Close) {
        set_session_id(std::string());
    }

    if (message.has_result() && message.is_open()) {
        if (credentials_) {
            // Log in again by ourselves; the handlers never see this OPEN answer.
            std::string account, password;
            {
                std::lock_guard lock(state_mutex_);
                account = stored_account_;
                password = stored_password_;
            }
            AccRegister(account, password);
            return;
        }
    } else if (message.get_sign() == 1 && message.get_result() == 0) {
        AccountRecord decoded = decode_account(message);
        {
            std::lock_guard lock(account_mutex_);
            account_ = std::move(decoded);
        }
        {
            // The answer's spelling of the account is what re-login sends from now on;
            // an answer without one keeps what the user typed.
            std::lock_guard lock(state_mutex_);
            const std::string answered = account_field(&AccountRecord::account);
            if (!answered.empty()) stored_account_ = answered;
        }
        logged_in_ = true;
    }
    pass_to_handlers(message);

    if (session_answer && message.method() == SotpMethod::Active && message.get_result() == -103) {
        set_session_id(std::string());
    }
}

void CgcBaseClient::pass_to_handlers(const CPPSotp2& message) {
    std::lock_guard lock(handler_mutex_);
    // A copy, so a handler may register or remove handlers while it runs.
    const std::vector<CgcClientHandler*> handlers = handlers_;
    for (CgcClientHandler* handler : handlers) handler->on_message(message);
}

bool CgcBaseClient::add_handler(CgcClientHandler* handler) {
    std::lock_guard lock(handler_mutex_);
    handlers_.push_back(handler);
    return true;
}

bool CgcBaseClient::remove_handler(CgcClientHandler* handler) {
    std::lock_guard lock(handler_mutex_);
    auto it = std::find(handlers_.begin(), handlers_.end(), handler);
    if (it != handlers_.end()) handlers_.erase(it);
    return true;
}

// ---- business calls --------------------------------------------------------------

bool CgcBaseClient::send_call(std::string_view api, std::int32_t sign) {
    if (api.empty() || socket_.state() != ConnectionState::Connected) {
        clear_parameters();  // nothing is left behind for the next call
        return false;
    }
    const std::string text = build_call(api, next_call_id(), sign);
    if (text.empty()) return false;  // too long: refused, never cut
    if (!socket_.send_message(text)) {
        report_lost();
        return false;
    }
    return true;
}

bool CgcBaseClient::AccRegister(const std::string& account, const std::string& password) {
    credentials_ = true;
    {
        std::lock_guard lock(state_mutex_);
        stored_account_ = account;
        stored_password_ = password;
    }
    auto lock = lock_call();
    add_parameter(cgcParameter("Account", account));
    add_parameter(cgcParameter("Password", password));
    add_parameter(cgcParameter("ClientType", 0));
    add_parameter(cgcParameter("VerCode", 49));
    return send_call("AccRegister", 1);
}

bool CgcBaseClient::CityChange(const std::string& city, std::int32_t type) {
    {
        std::lock_guard lock(state_mutex_);
        if (city == current_city_ && type == current_city_type_) return true;
        current_city_ = city;
        current_city_type_ = type;
    }
    auto lock = lock_call();
    add_parameter(cgcParameter("CityID", cities_.get_city_id(city)));
    add_parameter(cgcParameter("Type", type));
    add_parameter(cgcParameter("City", city));
    return send_call("CityChange", 3);
}

bool CgcBaseClient::GetHistoryMsg(std::int32_t page) {
    if (page < 1) return true;
    auto lock = lock_call();
    add_parameter(cgcParameter("Page", page));
    return send_call("GetHistoryMsg", 4);
}

bool CgcBaseClient::SearchPageMsg(std::int32_t page) {
    if (page < 1) return true;
    auto lock = lock_call();
    add_parameter(cgcParameter("Page", page));
    return send_call("SearchPageMsg", 5);
}

bool CgcBaseClient::SearchMsg(const std::string& cities, const std::string& key1,
                              const std::string& key2, std::int32_t type) {
    {
        std::lock_guard lock(state_mutex_);
        search_city_ = cities;
        search_key1_ = key1;
        search_key2_ = key2;
        search_type_ = type;
    }
    my_messages_ = false;
    auto lock = lock_call();
    add_parameter(cgcParameter("FromCity", area_code_list(cities, cities_)));
    add_parameter(cgcParameter("KeyWord1", key1.empty() ? key1 : key1 + "|公告"));
    add_parameter(cgcParameter("KeyWord2", key2));
    add_parameter(cgcParameter("MsgType", type));
    return send_call("SearchMsg", 6);
}

bool CgcBaseClient::SuperSearch(const std::string& cities, const std::string& key,
                                std::int32_t type) {
    {
        std::lock_guard lock(state_mutex_);
        search_city_ = cities;
        search_key1_ = key;
        search_key2_.clear();
        search_type_ = type;
    }
    my_messages_ = false;
    auto lock = lock_call();
    add_parameter(cgcParameter("FromCity", area_code_list(cities, cities_)));
    add_parameter(cgcParameter("KeyWord1", key));
    add_parameter(cgcParameter("MsgType", type));
    return send_call("SuperSearch", 23);
}

bool CgcBaseClient::GetMyMsg() {
    my_messages_ = true;
    auto lock = lock_call();
    add_parameter(cgcParameter("UserID", get_user_id()));
    return send_call("GetMyMsg", 22);
}

bool CgcBaseClient::send_publication(std::string_view api, std::int32_t sign, std::int32_t type,
                                     const std::string& send_to_city,
                                     const std::string& start_city, const std::string& message,
                                     const std::string& telephone) {
    const std::int32_t city_id = cities_.get_city_id(send_to_city);
    AccountRecord account;
    {
        std::lock_guard lock(account_mutex_);
        account = account_;
    }
    PublishedNotice notice = apply_publish_rules(type, city_id, message, account);
    auto lock = lock_call();
    add_parameter(cgcParameter("Type", notice.type));
    add_parameter(cgcParameter("CityID", city_id));
    add_parameter(cgcParameter("SendToCity", send_to_city));
    add_parameter(cgcParameter("StartCity", start_city));
    add_parameter(cgcParameter("Msg", notice.message));
    add_parameter(cgcParameter("Tel", telephone));
    return send_call(api, sign);
}

bool CgcBaseClient::LogisticInfoSend(std::int32_t type, const std::string& send_to_city,
                                     const std::string& start_city, const std::string& message,
                                     const std::string& telephone) {
    if (send_to_city.empty() || start_city.empty() || message.empty() || telephone.empty()) {
        return false;
    }
    if (!can_send_now()) return false;
    if (!send_publication("LogisticInfoSend", 7, type, send_to_city, start_city, message,
                          telephone)) {
        return false;
    }
    std::uint32_t now = clock_->now_ms();
    std::lock_guard lock(state_mutex_);
    last_publish_ = now == 0 ? 1 : now;  // 0 means never
    return true;
}

bool CgcBaseClient::LogisticInfoReSend(std::int32_t type, const std::string& send_to_city,
                                       const std::string& start_city, const std::string& message,
                                       const std::string& telephone) {
    if (send_to_city.empty() || start_city.empty() || message.empty() || telephone.empty()) {
        return false;
    }
    return send_publication("LogisticInfoReSend", 8, type, send_to_city, start_city, message,
                            telephone);
}

bool CgcBaseClient::DeleteMyMsg(std::int32_t global_id) {
    auto lock = lock_call();
    add_parameter(cgcParameter("GlobalID", global_id));
    return send_call("DeleteMyMsg", 21);
}

bool CgcBaseClient::TradedMyMsg(std::int32_t global_id) {
    auto lock = lock_call();
    add_parameter(cgcParameter("GlobalID", global_id));
    return send_call("TradedMyMsg", 25);
}

bool CgcBaseClient::GetInfoPhone(std::int32_t message_id) {
    auto lock = lock_call();
    add_parameter(cgcParameter("MsgID", message_id));
    return send_call("GetInfoPhone", 13);
}

bool CgcBaseClient::GetUserInfo(std::int32_t user_id) {
    auto lock = lock_call();
    add_parameter(cgcParameter("UserID", user_id));
    return send_call("GetUserInfo", 9);
}

bool CgcBaseClient::ExtractMsg(std::int32_t global_id, const std::string& text) {
    auto lock = lock_call();
    add_parameter(cgcParameter("GlobalID", global_id));
    add_parameter(cgcParameter("Msg", text));
    return send_call("ExtractMsg", 24);
}

// ---- state -----------------------------------------------------------------------

bool CgcBaseClient::can_send_now() const {
    std::uint32_t last;
    {
        std::lock_guard lock(state_mutex_);
        last = last_publish_;
    }
    if (last == 0) return true;
    const std::uint32_t elapsed = clock_->now_ms() - last;
    return elapsed >= static_cast<std::uint32_t>(send_interval()) * 1000u;
}

std::int32_t CgcBaseClient::seconds_until_send() const {
    std::uint32_t last;
    {
        std::lock_guard lock(state_mutex_);
        last = last_publish_;
    }
    if (last == 0) return 0;
    const auto elapsed = static_cast<std::int64_t>((clock_->now_ms() - last) / 1000u);
    return static_cast<std::int32_t>(std::max<std::int64_t>(0, send_interval() - elapsed));
}

bool CgcBaseClient::can_search_city(const std::string& cities) const {
    AccountRecord account;
    {
        std::lock_guard lock(account_mutex_);
        account = account_;
    }
    return search_scope_allows(account, cities, cities_);
}

std::string CgcBaseClient::get_account() const {
    std::lock_guard lock(state_mutex_);
    return stored_account_;
}

std::string CgcBaseClient::get_password() const {
    std::lock_guard lock(state_mutex_);
    return stored_password_;
}

std::string CgcBaseClient::current_city() const {
    std::lock_guard lock(state_mutex_);
    return current_city_;
}

void CgcBaseClient::reset_current_city() {
    std::lock_guard lock(state_mutex_);
    current_city_.clear();
}

std::int32_t CgcBaseClient::current_city_type() const {
    std::lock_guard lock(state_mutex_);
    return current_city_type_;
}

std::string CgcBaseClient::get_reference_city() const {
    std::lock_guard lock(account_mutex_);
    return account_.reference_city();
}

std::string CgcBaseClient::get_default_city() const {
    std::lock_guard lock(account_mutex_);
    return account_.default_or_city();
}

std::string CgcBaseClient::last_search_city() const {
    std::lock_guard lock(state_mutex_);
    return search_city_;
}

std::string CgcBaseClient::last_search_key1() const {
    std::lock_guard lock(state_mutex_);
    return search_key1_;
}

std::string CgcBaseClient::last_search_key2() const {
    std::lock_guard lock(state_mutex_);
    return search_key2_;
}

std::int32_t CgcBaseClient::last_search_type() const {
    std::lock_guard lock(state_mutex_);
    return search_type_;
}

std::string CgcBaseClient::current_server() const {
    std::lock_guard lock(state_mutex_);
    return current_server_;
}

std::string CgcBaseClient::local_address() const { return local_host_address(); }

void CgcBaseClient::set_server_address(const std::string& address) {
    selector_.set_preferred(address);
}

void CgcBaseClient::set_server_forced(bool forced) { selector_.set_forced(forced); }

// ---- re-publishing ---------------------------------------------------------------

void CgcBaseClient::run_resend_pass() {
    resend_list_.run_due(clock_->now_ms(), [this](const ResendEntry& entry) {
        LogisticInfoReSend(entry.type, entry.send_to_city, entry.start_city, entry.message,
                           entry.telephone);
    });
}

void CgcBaseClient::resend_loop(std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any cv;
    std::unique_lock lock(mutex);
    while (!stop.stop_requested()) {
        run_resend_pass();
        cv.wait_for(lock, stop, settings_.resend_period, [] { return false; });
    }
}

// ---- the process's client --------------------------------------------------------

namespace {
std::mutex g_client_mutex;
ClientSettings g_client_settings;
}  // namespace

void configure_client(ClientSettings settings) {
    std::lock_guard lock(g_client_mutex);
    g_client_settings = std::move(settings);
}

IClient* get_client() {
    static std::unique_ptr<CgcBaseClient> client = [] {
        std::lock_guard lock(g_client_mutex);
        try {
            return std::make_unique<CgcBaseClient>(g_client_settings);
        } catch (const std::exception&) {
            return std::unique_ptr<CgcBaseClient>();
        }
    }();
    return client.get();
}

}  // namespace kemo
