/*
 * Keeps one server session alive and sends business calls over it. The manager thread picks an
 * address and connects, an OPEN starts the session, and calls then go out on the caller's own
 * thread. Received text goes from the socket callback through a bounded queue to the dispatcher,
 * which updates session and account state before it runs the handlers. A socket loss, a failed
 * send or a silent peer leads to connection_lost, which leaves the reconnecting to the manager.
 * Connection ids tie session state to one connection, so late events from an earlier one can be
 * told apart.
 */
#include "cgc_base_client.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "business_rules.h"
#include "cgc_client_handler.h"
#include "cpp_sotp2.h"
#include "net_address.h"
#include "thread_start.h"

namespace kemo {

// Members are built in the order the class declares them, so crypter_ and received_ exist before
// socket_ uses them. The threads start in the body because their loops use the mutexes and
// condition variables declared after socket_. The acknowledgement limit has a floor: a keep-alive
// of 3 s gives 10 s, one of 30 s gives 60 s.
CgcBaseClient::CgcBaseClient(ClientSettings settings, std::shared_ptr<const TickClock> clock)
    : settings_(std::move(settings)),
      clock_(std::move(clock)),
      crypter_(settings_.cipher_key),
      selector_(settings_.servers, settings_.fallback_host, settings_.probe_port, *clock_,
                settings_.probing, settings_.resolver),
      received_(settings_.receive_queue_capacity),
      socket_(crypter_,
              CCESocket::Callbacks{
                  [this](ConnectionId connection, std::string& text) {
                      // Comes before the push, which may block on a full queue: a slow dispatcher
                      // must not make the peer look silent to the keep-alive thread.
                      answer_arrived(connection);
                      // Waits while the dispatcher is behind: the socket is not read meanwhile.
                      received_.push(connection, text, /*more_follow=*/true);
                  },
                  [this](ConnectionId) { received_.flush(); },
                  [this](ConnectionId connection) { connection_lost(connection); },
                  [this](ConnectionId connection) { received_.release(connection); },
              },
              settings_.resolver,
              // Two keep-alive periods: what was sent and never acknowledged by then is lost.
              std::max(2 * settings_.keep_alive_interval, std::chrono::milliseconds(10'000))) {
    // The destructor does not run for an object whose constructor throws, so a failed thread start
    // is cleaned up here. shut_down accepts threads that never started, because it tests
    // joinable() before a join.
    try {
        manager_ =
            start_thread("kemo-connect", [this](std::stop_token stop) { manager_loop(stop); });
        dispatcher_ =
            start_thread("kemo-dispatch", [this](std::stop_token stop) { dispatch_loop(stop); });
        keep_alive_ =
            start_thread("kemo-keepalive", [this](std::stop_token stop) { keep_alive_loop(stop); });
        resend_timer_ =
            start_thread("kemo-resend", [this](std::stop_token stop) { resend_loop(stop); });
    } catch (...) {
        // The threads already running wait on members about to go: stop them first.
        shut_down();
        throw;
    }
}

CgcBaseClient::~CgcBaseClient() { shut_down(); }

// The order matters: first the flags that make loops and cancel checks give up, then the wake-ups,
// then the joins. It must not run on one of the client's own threads, which would wait for itself.
void CgcBaseClient::shut_down() {
    manager_state_ = ManagerState::Stopped;
    destroying_ = true;
    connect_wake_.signal();
    // The re-publish timer needs no wake-up of its own, since its waits take the stop token. The
    // manager and keep-alive threads wait on plain condition variables, which do not react to a
    // token, so they are notified separately.
    for (std::jthread* thread : {&manager_, &dispatcher_, &keep_alive_, &resend_timer_}) {
        thread->request_stop();
    }
    // Each waiter checks its condition under its mutex: passing through the mutex before
    // notifying makes sure none of them checked before the stop and waits after it.
    wake_under(manager_mutex_, manager_cv_);
    // Makes take() return 0, which ends dispatch_loop.
    received_.stop();
    wake_under(keep_alive_mutex_, keep_alive_cv_);
    // Joined before the socket is closed: a connect pass still running could otherwise open a
    // connection after the close.
    if (manager_.joinable()) manager_.join();
    socket_.close();
    for (std::jthread* thread : {&dispatcher_, &keep_alive_, &resend_timer_}) {
        if (thread->joinable()) thread->join();
    }
}

// The caller must not hold `mutex`. It is not recursive, so the thread would block on itself.
void CgcBaseClient::wake_under(std::mutex& mutex, std::condition_variable& cv) {
    { std::lock_guard pass(mutex); }
    cv.notify_all();
}

// The returned check captures `this` and must not outlive the client. It reads atomics and takes
// no lock, so it may be polled from within a lookup, a probe or a connect attempt.
CancelCheck CgcBaseClient::cancel_check() const {
    return [this] { return stopped() || destroying_.load(); };
}

// ---- connection and session ------------------------------------------------------

void CgcBaseClient::start() {
    if (socket_.state() == ConnectionState::Connected) return;
    // Set before the request is raised. A manager that woke first would still find the client
    // stopped, and connect_pass would return with the request already used up.
    manager_state_ = ManagerState::Started;
    {
        // A pass that is running now may have seen a stop just before: the manager
        // runs another one after it unless that one connected.
        std::lock_guard lock(manager_mutex_);
        pass_requested_ = true;
    }
    manager_cv_.notify_all();
}

void CgcBaseClient::stop() {
    // Set before the wake-ups, so that whatever they interrupt finds stopped() true and does not
    // carry on.
    manager_state_ = ManagerState::Stopped;
    connect_wake_.signal();
    wake_under(manager_mutex_, manager_cv_);  // ends a pause of the manager at once
    drop_connection();                        // closing, so no reconnection follows
    // After a later start() the OPEN answer no longer triggers a login by itself; AccRegister has
    // to be called again. The stored account and password stay readable through their getters.
    credentials_ = false;
}

void CgcBaseClient::set_app_name(const std::string& name) { SotpCallTable2::set_app_name(name); }

CgcBaseClient::ConnectionId CgcBaseClient::active_connection() const {
    std::lock_guard lock(session_mutex_);
    return active_connection_;
}

// The new id is recorded before the OPEN goes out, because handle_text drops an OPEN answer whose
// connection is not the active one. The session id is emptied first as well, since send_open does
// nothing while one is set.
void CgcBaseClient::begin_session() {
    {
        std::lock_guard lock(session_mutex_);
        active_connection_ = socket_.connection_id();
        set_session_id(std::string());
        logged_in_ = false;
    }
    // A wait left over from the previous connection must not count against this one.
    awaiting_since_ = 0;
    send_open();
}

void CgcBaseClient::drop_connection() {
    // Closed before session_mutex_ is taken: connection_lost needs that mutex too, so a loss
    // reported during the close can still get it.
    socket_.close();
    std::lock_guard lock(session_mutex_);
    active_connection_ = 0;
    set_session_id(std::string());
    logged_in_ = false;
}

// One loss may be reported more than once, for example by a failed send and by the receive side.
// If connection 5 is active, the first report sets the active id to 0, and the second compares 5
// with 0 and returns, so a single reconnection follows. Id 0 is refused explicitly because it
// would otherwise match the state without a connection.
void CgcBaseClient::connection_lost(ConnectionId connection) {
    {
        std::lock_guard lock(session_mutex_);
        if (connection == 0 || connection != active_connection_) return;  // an old one
        active_connection_ = 0;
        set_session_id(std::string());
        logged_in_ = false;
    }
    schedule_reconnect();
}

void CgcBaseClient::schedule_reconnect() {
    {
        std::lock_guard lock(manager_mutex_);
        // A flag, not a count: losses reported before the manager wakes are handled by one
        // reconnection.
        lost_ = true;
    }
    manager_cv_.notify_all();
}

bool CgcBaseClient::pause(std::chrono::milliseconds duration) {
    std::unique_lock lock(manager_mutex_);
    // wait_for returns the value of the condition, so true means stopped and is turned round for
    // the caller. A notification from start() or schedule_reconnect() does not cut the pause
    // short, because the condition is still false then.
    return !manager_cv_.wait_for(lock, duration, [this] { return stopped() || destroying_; });
}

// Reads until nothing is left, so several stops count as one signal. This relies on the descriptor
// being non-blocking; otherwise the last read would hang.
bool CgcBaseClient::take_connect_wake() {
    bool signalled = false;
    std::uint64_t drained;
    while (read(connect_wake_.fd(), &drained, sizeof drained) > 0) signalled = true;
    return signalled;
}

void CgcBaseClient::manager_loop(std::stop_token stop) {
    // Probes before start() is called, so that results can already be there for the first connect
    // pass.
    if (settings_.probing) selector_.sweep(cancel_check());
    while (!stop.stop_requested()) {
        bool reconnect = false;
        {
            std::unique_lock lock(manager_mutex_);
            // Both flags are read and cleared under the same lock, so a request or loss that comes
            // later sets them again and brings another round. When both are set the loss branch
            // serves both, since it also ends in connect_pass.
            manager_cv_.wait(lock, [&] { return pass_requested_ || lost_ || destroying_; });
            if (destroying_) return;
            reconnect = lost_;
            lost_ = false;
            pass_requested_ = false;
        }
        if (reconnect) {
            // The disconnect procedure: drop the connection, probe, wait, reconnect.
            drop_connection();
            // A stopped client stays disconnected. The next start() raises pass_requested_ and so
            // reaches connect_pass without the reconnection wait.
            if (stopped()) continue;
            selector_.sweep(cancel_check());
            if (!pause(settings_.reconnect_wait)) continue;
        } else if (socket_.state() == ConnectionState::Connected) {
            continue;  // asked again while the pass before connected
        }
        connect_pass(stop);
    }
}

// Tries candidates one after another until one connects. When they run out, it looks up the
// fallback host and sweeps again, and a probe result takes precedence over the looked-up address.
// Without any result the looked-up address still gets one attempt before the pass gives up and
// schedules a reconnection.
void CgcBaseClient::connect_pass(std::stop_token stop) {
    if (stopped()) return;
    take_connect_wake();  // a stop before this pass is not meant for it
    selector_.prepare_candidates();
    drop_connection();
    if (!socket_.open_socket()) {
        // The retry goes through the manager, which waits reconnect_wait first, so a socket that
        // cannot be opened does not cause a tight loop.
        schedule_reconnect();
        return;
    }
    const CancelCheck cancelled = cancel_check();
    while (!stopped() && !stop.stop_requested()) {
        bool nothing_found = false;
        std::string address;
        if (auto candidate = selector_.take_candidate()) {
            address = *candidate;
        } else {
            auto fallback =
                settings_.resolver
                    ? settings_.resolver(selector_.fallback_host(), cancelled)
                    : resolve_ipv4(selector_.fallback_host(), kLookupTimeout, cancelled);
            // If the lookup fails the address stays empty, and the connect below is skipped unless
            // a probe result or a forced server fills it in.
            if (fallback) address = format_ipv4(*fallback);
            selector_.sweep(cancelled);
            // Gives the servers time to answer the sweep before the results are read. False means
            // the client was stopped, so the pass ends without scheduling another.
            if (!pause(settings_.fallback_probe_wait)) return;
            if (auto first = selector_.candidates_from_results()) {
                address = *first;
            } else {
                nothing_found = true;
            }
        }
        const std::string preferred = selector_.preferred();
        // Read anew for every attempt, so a change takes effect at the next one. Forcing replaces
        // the address but not the loop: with three candidates left, the preferred server is tried
        // up to three times before the fallback branch is reached.
        if (selector_.forced() && !preferred.empty()) address = preferred;
        {
            std::lock_guard lock(state_mutex_);
            // Recorded before the attempt, so current_server() names the address being tried, not
            // just one that has connected. It is empty when there is nothing to try.
            current_server_ = address;
        }
        if (!address.empty() &&
            socket_.connect_to(address, settings_.sotp_port, settings_.connect_timeout,
                               connect_wake_.fd(), cancelled)) {
            begin_session();
            return;
        }
        // Stopped during the attempt (and perhaps started again): the manager decides
        // whether a fresh pass follows.
        if (take_connect_wake()) return;
        if (nothing_found) {
            socket_.close();
            schedule_reconnect();
            return;
        }
    }
}

// An OPEN goes out just while there is no session, and nothing is awaited when no text could be
// built.
void CgcBaseClient::send_open() {
    if (!session_id().empty()) return;
    std::string text = build_open();
    if (text.empty()) return;
    const CCESocket::SendResult result = socket_.send_message(text);
    if (result.sent) {
        expect_answer();
    } else {
        // The loss is reported for the id in the send result. If another connection has taken over
        // since, connection_lost ignores it.
        connection_lost(result.connection);
    }
}

void CgcBaseClient::expect_answer() {
    std::int64_t none = 0;
    const std::int64_t now = SteadyClock::now().time_since_epoch().count();
    // Stores the time only if nothing is awaited yet, so the oldest unanswered message counts:
    // with one sent at 100 and another at 130, the mark stays at 100. A clock value of 0 is stored
    // as 1, because 0 means nothing is awaited.
    awaiting_since_.compare_exchange_strong(none, now == 0 ? 1 : now);
    // The keep-alive thread watches for the answer (and sleeps while nothing is awaited).
    wake_under(keep_alive_mutex_, keep_alive_cv_);
}

// Any text from the current connection counts as a sign of life, not just the answer to the OPEN
// or ACTIVE. Text still arriving from an earlier connection must not clear the wait of the new
// one.
void CgcBaseClient::answer_arrived(ConnectionId connection) {
    if (connection == socket_.connection_id()) awaiting_since_ = 0;
}

// Checks for silence first and sends the next ACTIVE afterwards. With a 30 s interval, an ACTIVE
// sent at 0 s with nothing received since makes the tick at about 30 s report the connection lost.
// The silence check also covers an unanswered OPEN, when there is no session yet and no ACTIVE
// would be sent.
void CgcBaseClient::keep_alive_tick() {
    const ConnectionId connection = active_connection();
    if (connection == 0) return;
    const std::int64_t since = awaiting_since_.load();
    if (since != 0) {
        // The count goes back into the clock's own duration type, the unit in which expect_answer
        // stored it.
        const auto waited =
            SteadyClock::now() - SteadyClock::time_point(SteadyClock::duration(since));
        if (waited >= settings_.keep_alive_interval) {
            // The peer stopped answering without closing: the connection is dead.
            connection_lost(connection);
            return;
        }
    }
    if (session_id().empty() || socket_.state() != ConnectionState::Connected) return;
    std::string text = build_active(next_call_id());
    if (text.empty()) return;
    const CCESocket::SendResult result = socket_.send_message(text);
    if (result.sent) {
        expect_answer();
    } else {
        connection_lost(result.connection);
    }
}

void CgcBaseClient::keep_alive_loop(std::stop_token stop) {
    std::unique_lock lock(keep_alive_mutex_);
    while (!stop.stop_requested()) {
        // Asleep until a session opens or an answer is awaited: nothing to do before.
        keep_alive_cv_.wait(lock, [&] {
            return stop.stop_requested() || !session_id().empty() || awaiting_since_.load() != 0;
        });
        if (stop.stop_requested()) return;
        // Released for the tick because expect_answer passes through this same mutex; holding it
        // here would block the thread on itself.
        lock.unlock();
        keep_alive_tick();
        lock.lock();
        // The condition looks at the stop alone, so the notifications from expect_answer do not
        // shorten the interval between ticks.
        keep_alive_cv_.wait_for(lock, settings_.keep_alive_interval,
                                [&] { return stop.stop_requested(); });
    }
}

// ---- received messages -----------------------------------------------------------

void CgcBaseClient::dispatch_loop(std::stop_token stop) {
    // One message object for the thread: parsing into it again reuses its storage.
    CPPSotp2 message;
    while (!stop.stop_requested()) {
        // Everything queued is taken under one lock, then handled in place.
        const std::size_t taken = received_.take();
        if (taken == 0) return;  // stopped
        // On a stop the rest of the batch is left unhandled, so shutting down waits for at most
        // the message in progress.
        for (std::size_t i = 0; i < taken && !stop.stop_requested(); ++i) {
            const ReceiveQueue::Item& item = received_.next();
            // An exception must not leave the loop, or later messages would no longer be
            // dispatched.
            try {
                handle_text(item.connection, item.text, message);
            } catch (...) {
                // A handler that throws loses this message; the next one is handled normally.
            }
        }
    }
}

// Runs on the dispatcher thread. Session and account state change before the handlers run, so a
// handler's getters already reflect an OPEN, CLOSE or login answer. Text that does not parse is
// dropped.
void CgcBaseClient::handle_text(ConnectionId connection, const std::string& text,
                                CPPSotp2& message) {
    if (!message.parse(text)) return;

    const bool session_answer = message.has_result() && !message.is_call_message();
    // The session and the login belong to one connection. What an earlier connection
    // said about them (an OPEN answer, a CLOSE, a refused ACTIVE, a login answer) must
    // not act on the connection that replaced it; its notices are still delivered.
    if ((session_answer || message.get_sign() == sign::kLogin) && connection != active_connection())
        return;

    if (session_answer && message.method() == SotpMethod::Open) {
        {
            std::lock_guard lock(session_mutex_);
            // Checked again under the lock that also covers setting the id: the connection may
            // have been replaced since the test above, which released the lock.
            if (connection != active_connection_) return;
            set_session_id(message.session_id());
        }
        // The keep-alive thread may be asleep waiting for a session id to appear.
        wake_under(keep_alive_mutex_, keep_alive_cv_);
    } else if (session_answer && message.method() == SotpMethod::Close) {
        // Ends the session and leaves the connection itself open.
        std::lock_guard lock(session_mutex_);
        if (connection == active_connection_) set_session_id(std::string());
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
            // Called with state_mutex_ released, because AccRegister locks it to store the same
            // values again.
            AccRegister(account, password);
            return;
        }
    } else if (message.get_sign() == sign::kLogin && message.get_result() == result::kOk) {
        AccountRecord decoded = decode_account(message);
        {
            // The record is decoded before the lock and replaced as a whole, so a getter never
            // sees fields of two logins mixed.
            std::lock_guard lock(account_mutex_);
            account_ = std::move(decoded);
        }
        {
            // The answer's spelling of the account is what re-login sends from now on;
            // an answer without one keeps what the user typed.
            std::lock_guard lock(state_mutex_);
            // Takes account_mutex_ while state_mutex_ is held. Code that needs both must keep this
            // order, or two threads could block each other.
            const std::string answered = account_field(&AccountRecord::account);
            if (!answered.empty()) stored_account_ = answered;
        }
        // Set after the record is stored, so whoever sees the flag set by this login also finds
        // its account data.
        logged_in_ = true;
    }
    pass_to_handlers(message);

    // Done after the handlers, so they can still read the refused id from get_session_id(). Once
    // it is empty, keep_alive_tick sends no further ACTIVE.
    if (session_answer && message.method() == SotpMethod::Active &&
        message.get_result() == result::kSessionUnknown) {
        std::lock_guard lock(session_mutex_);
        if (connection == active_connection_) set_session_id(std::string());
    }
}

// The lock is held for the whole round, so remove_handler on another thread returns once the round
// is over and the handler may then be destroyed. A handler removed by another handler during the
// round is still called from the copy and must stay alive until it ends. If a handler throws,
// those after it miss this message.
void CgcBaseClient::pass_to_handlers(const CPPSotp2& message) {
    std::lock_guard lock(handler_mutex_);
    // A copy, so a handler may register or remove handlers while it runs. Only the
    // dispatcher comes here, so the copy's storage is kept from one message to the next.
    dispatch_handlers_ = handlers_;
    for (CgcClientHandler* handler : dispatch_handlers_) handler->on_message(message);
}

// The pointer is not owned and must stay valid while registered. Duplicates are kept: a handler
// added twice receives each message twice and needs two removals.
bool CgcBaseClient::add_handler(CgcClientHandler* handler) {
    std::lock_guard lock(handler_mutex_);
    handlers_.push_back(handler);
    return true;
}

// Removes the first match and returns true even when the handler was not registered.
bool CgcBaseClient::remove_handler(CgcClientHandler* handler) {
    std::lock_guard lock(handler_mutex_);
    auto it = std::find(handlers_.begin(), handlers_.end(), handler);
    if (it != handlers_.end()) handlers_.erase(it);
    return true;
}

// ---- business calls --------------------------------------------------------------

bool CgcBaseClient::send_call(const SotpOperation& operation) {
    if (operation.api.empty() || socket_.state() != ConnectionState::Connected) {
        // Without this, an AccRegister refused while offline would leave its Account and Password
        // in the next call.
        clear_parameters();  // nothing is left behind for the next call
        return false;
    }
    const std::string text = build_call(operation.api, next_call_id(), operation.sign);
    if (text.empty()) return false;  // too long: refused, never cut
    const CCESocket::SendResult result = socket_.send_message(text);
    if (!result.sent) connection_lost(result.connection);
    return result.sent;
}

// The credentials are kept before the send is tried. A call made while disconnected therefore
// returns false, yet the login goes out by itself after the next OPEN answer.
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
    return send_call(op::kAccRegister);
}

bool CgcBaseClient::CityChange(const std::string& city, std::int32_t type) {
    {
        std::lock_guard lock(state_mutex_);
        // Repeating the current city and type counts as success and sends nothing.
        if (city == current_city_ && type == current_city_type_) return true;
        current_city_ = city;
        current_city_type_ = type;
    }
    auto lock = lock_call();
    add_parameter(cgcParameter("CityID", cities_.get_city_id(city)));
    add_parameter(cgcParameter("Type", type));
    add_parameter(cgcParameter("City", city));
    return send_call(op::kCityChange);
}

bool CgcBaseClient::GetHistoryMsg(std::int32_t page) {
    // Pages count from 1; a lower number is not sent and still returns true.
    if (page < 1) return true;
    auto lock = lock_call();
    add_parameter(cgcParameter("Page", page));
    return send_call(op::kGetHistoryMsg);
}

bool CgcBaseClient::SearchPageMsg(std::int32_t page) {
    if (page < 1) return true;
    auto lock = lock_call();
    add_parameter(cgcParameter("Page", page));
    return send_call(op::kSearchPageMsg);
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
    // Set before the call goes out, so a handler that sees the answer can already tell a search
    // from a query of the user's own messages.
    my_messages_ = false;
    auto lock = lock_call();
    add_parameter(cgcParameter("FromCity", area_code_list(cities, cities_)));
    // The suffix goes into the call alone: for key1 "abc" the server gets "abc|公告", while
    // last_search_key1() returns "abc". An empty key stays empty.
    add_parameter(cgcParameter("KeyWord1", key1.empty() ? key1 : key1 + "|公告"));
    add_parameter(cgcParameter("KeyWord2", key2));
    add_parameter(cgcParameter("MsgType", type));
    return send_call(op::kSearchMsg);
}

bool CgcBaseClient::SuperSearch(const std::string& cities, const std::string& key,
                                std::int32_t type) {
    {
        std::lock_guard lock(state_mutex_);
        search_city_ = cities;
        search_key1_ = key;
        // This search has one key, so last_search_key2() must not return the second key of an
        // earlier SearchMsg.
        search_key2_.clear();
        search_type_ = type;
    }
    my_messages_ = false;
    auto lock = lock_call();
    add_parameter(cgcParameter("FromCity", area_code_list(cities, cities_)));
    add_parameter(cgcParameter("KeyWord1", key));
    add_parameter(cgcParameter("MsgType", type));
    return send_call(op::kSuperSearch);
}

bool CgcBaseClient::GetMyMsg() {
    my_messages_ = true;
    auto lock = lock_call();
    add_parameter(cgcParameter("UserID", get_user_id()));
    return send_call(op::kGetMyMsg);
}

// The rules work on a copy of the account, so account_mutex_ is held neither while they run nor
// during the send. They may change the type and the message, which is why those two are taken from
// the notice and the rest from the arguments.
bool CgcBaseClient::send_publication(const SotpOperation& operation, std::int32_t type,
                                     const std::string& send_to_city, const std::string& start_city,
                                     const std::string& message, const std::string& telephone) {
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
    return send_call(operation);
}

bool CgcBaseClient::LogisticInfoSend(std::int32_t type, const std::string& send_to_city,
                                     const std::string& start_city, const std::string& message,
                                     const std::string& telephone) {
    if (send_to_city.empty() || start_city.empty() || message.empty() || telephone.empty()) {
        return false;
    }
    if (!can_send_now()) return false;
    // The interval starts after a successful send, so a refused notice does not make the user
    // wait.
    if (!send_publication(op::kLogisticInfoSend, type, send_to_city, start_city, message,
                          telephone)) {
        return false;
    }
    std::uint32_t now = clock_->now_ms();
    std::lock_guard lock(state_mutex_);
    last_publish_ = now == 0 ? 1 : now;  // 0 means never
    return true;
}

// Neither checks nor restarts the publishing interval, so automatic re-publishing does not delay
// the user's own notices.
bool CgcBaseClient::LogisticInfoReSend(std::int32_t type, const std::string& send_to_city,
                                       const std::string& start_city, const std::string& message,
                                       const std::string& telephone) {
    if (send_to_city.empty() || start_city.empty() || message.empty() || telephone.empty()) {
        return false;
    }
    return send_publication(op::kLogisticInfoReSend, type, send_to_city, start_city, message,
                            telephone);
}

bool CgcBaseClient::DeleteMyMsg(std::int32_t global_id) {
    auto lock = lock_call();
    add_parameter(cgcParameter("GlobalID", global_id));
    return send_call(op::kDeleteMyMsg);
}

bool CgcBaseClient::TradedMyMsg(std::int32_t global_id) {
    auto lock = lock_call();
    add_parameter(cgcParameter("GlobalID", global_id));
    return send_call(op::kTradedMyMsg);
}

bool CgcBaseClient::GetInfoPhone(std::int32_t message_id) {
    auto lock = lock_call();
    add_parameter(cgcParameter("MsgID", message_id));
    return send_call(op::kGetInfoPhone);
}

bool CgcBaseClient::GetUserInfo(std::int32_t user_id) {
    auto lock = lock_call();
    add_parameter(cgcParameter("UserID", user_id));
    return send_call(op::kGetUserInfo);
}

bool CgcBaseClient::ExtractMsg(std::int32_t global_id, const std::string& text) {
    auto lock = lock_call();
    add_parameter(cgcParameter("GlobalID", global_id));
    add_parameter(cgcParameter("Msg", text));
    return send_call(op::kExtractMsg);
}

// ---- state -----------------------------------------------------------------------

bool CgcBaseClient::can_send_now() const {
    std::uint32_t last;
    {
        std::lock_guard lock(state_mutex_);
        last = last_publish_;
    }
    if (last == 0) return true;
    // 64 bits: an interval in milliseconds must not wrap around.
    const std::int64_t elapsed = static_cast<std::uint32_t>(clock_->now_ms() - last);
    return elapsed >= std::int64_t{send_interval()} * 1000;
}

std::int32_t CgcBaseClient::seconds_until_send() const {
    std::uint32_t last;
    {
        std::lock_guard lock(state_mutex_);
        last = last_publish_;
    }
    if (last == 0) return 0;
    // Whole seconds, rounded down, so the remaining time is rounded up: with an interval of 30 s
    // and 29500 ms gone, 29 is subtracted and 1 is returned. It reaches 0 at the same moment as
    // can_send_now() turns true.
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
    // CityChange compares with this name, so the next change to a named city is sent even if it
    // was the current one before.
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

// Affects later connect attempts; a connection that is already up stays as it is.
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

void CgcBaseClient::add_resend(const ResendEntry& entry) {
    // Added before the mutex is passed through: resend_loop counts entries under that mutex, so it
    // either sees this one or is already waiting when the notification comes.
    resend_list_.add(entry);
    { std::lock_guard pass(resend_mutex_); }
    resend_cv_.notify_all();
}

void CgcBaseClient::resend_loop(std::stop_token stop) {
    std::unique_lock lock(resend_mutex_);
    while (!stop.stop_requested()) {
        // Asleep while the list is empty; then one pass a period while it is not.
        if (!resend_cv_.wait(lock, stop, [this] { return resend_list_.count() > 0; })) return;
        // The condition is always false, so further entries do not end the wait early and just a
        // stop does. The first pass thus comes a full period after the list stops being empty.
        resend_cv_.wait_for(lock, stop, settings_.resend_period, [] { return false; });
        if (stop.stop_requested()) return;
        // Released because a pass sends over the network, and add_resend would otherwise be held
        // up for all of it.
        lock.unlock();
        run_resend_pass();
        lock.lock();
    }
}

// ---- the process's client --------------------------------------------------------

namespace {
std::mutex g_client_mutex;
ClientSettings g_client_settings;
}  // namespace

// Has an effect only before the first get_client(), which reads these settings once.
void configure_client(ClientSettings settings) {
    std::lock_guard lock(g_client_mutex);
    g_client_settings = std::move(settings);
}

IClient* get_client() {
    // A static local is initialized once, even when several threads call at the same time. A
    // failed creation is turned into a null pointer instead of an exception, so it is remembered
    // and later calls return null without trying again.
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
