/*
 * Ranks servers by UDP response time and turns the ranking into a list of addresses to try. A
 * sweep resolves each configured server, registers its address and sends it a stamped probe; the
 * probe thread reads the answers and files them by elapsed time. prepare_candidates or
 * candidates_from_results then moves that ranking into the candidates, which take_candidate hands
 * out one by one. One mutex guards the results, address sets, candidates and preferences, since
 * the probe thread and callers share them.
 */
#include "server_selector.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "net_address.h"
#include "probe_datagram.h"
#include "thread_start.h"

namespace kemo {

ServerSelector::ServerSelector(std::vector<std::string> servers, std::string fallback_host,
                               std::uint16_t probe_port, const TickClock& clock, bool probing,
                               HostResolver resolver)
    : servers_(std::move(servers)),
      fallback_host_(std::move(fallback_host)),
      probe_port_(probe_port),
      clock_(clock),
      resolver_(resolver ? std::move(resolver) : system_resolver()) {
    if (!probing) return;
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) return;
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    // Port 0 lets the system pick a free local port; answers come back to it.
    any.sin_port = 0;
    if (bind(socket_, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0) {
        ::close(socket_);
        socket_ = -1;
        return;
    }
    try {
        // Started last, when the socket and all members it uses are ready.
        answer_thread_ = start_thread("kemo-probe", [this](std::stop_token stop) {
            while (!stop.stop_requested()) read_answers();
        });
    } catch (...) {
        ::close(socket_);  // the destructor does not run for a half-built object
        throw;
    }
}

ServerSelector::~ServerSelector() {
    if (answer_thread_.joinable()) {
        // The stop request comes before the signal, so the woken thread sees it in its loop
        // condition. The socket is closed only after the join, because the thread may still be
        // polling it.
        answer_thread_.request_stop();
        wake_.signal();
        answer_thread_.join();
    }
    if (socket_ >= 0) ::close(socket_);
}

void ServerSelector::read_answers() {
    thread_local std::mt19937 generator{std::random_device{}()};
    // Waits without a time limit for either a datagram or the wake event, so the destructor can
    // end the wait even when no server answers.
    pollfd fds[2] = {{socket_, POLLIN, 0}, {wake_.fd(), POLLIN, 0}};
    if (poll(fds, 2, -1) <= 0 || (fds[1].revents & POLLIN)) return;
    // Larger than the 14 bytes of an answer on purpose: a longer datagram is cut to 32 bytes at
    // most and still fails the size check, instead of passing as a whole answer.
    char buffer[32];
    sockaddr_in sender{};
    socklen_t sender_size = sizeof sender;
    ssize_t n = recvfrom(socket_, buffer, sizeof buffer, MSG_DONTWAIT,
                         reinterpret_cast<sockaddr*>(&sender), &sender_size);
    if (n <= 0) return;
    auto tick = probe_answer_tick(std::string_view(buffer, static_cast<std::size_t>(n)));
    if (!tick) return;  // only whole 14-byte answers count
    std::uniform_int_distribution<std::int32_t> one_to_three(1, 3);
    record_answer(ntohl(sender.sin_addr.s_addr), *tick, one_to_three(generator));
}

void ServerSelector::record_answer(std::uint32_t sender, std::uint32_t echoed_tick,
                                   std::int32_t private_rank) {
    // The subtraction is modulo 2^32, so a wrap of the tick count does no harm: an echoed 5000
    // read at 5120 gives 120 ms.
    auto elapsed = static_cast<std::int32_t>(clock_.now_ms() - echoed_tick);
    // A private address gets the small rank from the caller, 1 to 3 from the probe thread, in
    // place of its measured time. This puts it ahead of public servers that took longer than 3 ms.
    if (is_private_ranked(sender)) elapsed = private_rank;
    std::lock_guard lock(mutex_);
    // insert reports false for an address that has already answered, so a second answer cannot
    // replace or repeat the first.
    if (!probed_.contains(sender) || !answered_.insert(sender).second) return;
    results_.emplace(elapsed, format_ipv4(sender));  // equal times keep arrival order
}

void ServerSelector::begin_sweep(std::vector<std::uint32_t> addresses) {
    std::lock_guard lock(mutex_);
    results_.clear();
    answered_.clear();
    probed_ = std::set<std::uint32_t>(addresses.begin(), addresses.end());
}

std::vector<std::pair<std::int32_t, std::string>> ServerSelector::results() const {
    std::lock_guard lock(mutex_);
    return {results_.begin(), results_.end()};
}

void ServerSelector::sweep(const CancelCheck& cancelled) {
    // Starts with no registered address, so late answers to the previous sweep are ignored until
    // their server is registered again below.
    begin_sweep({});
    if (socket_ < 0) return;
    for (const std::string& server : servers_) {
        if (cancelled && cancelled()) return;
        // Done without the mutex, as a look-up can take long and would otherwise hold up the probe
        // thread and the getters.
        auto address = resolver_(server, cancelled);
        if (!address) continue;
        {
            // Registered before the probe leaves, so that a quick answer counts.
            std::lock_guard lock(mutex_);
            probed_.insert(*address);
        }
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_addr.s_addr = htonl(*address);
        target.sin_port = htons(probe_port_);
        // Stamped after the look-up, so the time spent resolving the name does not count as
        // response time.
        auto probe = make_probe(clock_.now_ms());
        sendto(socket_, probe.data(), probe.size(), MSG_DONTWAIT,
               reinterpret_cast<sockaddr*>(&target), sizeof target);
    }
}

void ServerSelector::set_preferred(std::string_view text) {
    std::lock_guard lock(mutex_);
    preferred_ = parse_dotted_ipv4(text) ? std::string(text) : std::string();
}

std::string ServerSelector::preferred() const {
    std::lock_guard lock(mutex_);
    return preferred_;
}

void ServerSelector::set_forced(bool forced) {
    std::lock_guard lock(mutex_);
    forced_ = forced;
}

bool ServerSelector::forced() const {
    std::lock_guard lock(mutex_);
    return forced_;
}

// With preferred server A and results B at 20 ms, A at 35 ms and C at 50 ms, the candidates become
// A, B, C; when forced, they are B, A, C.
void ServerSelector::prepare_candidates() {
    std::lock_guard lock(mutex_);
    candidates_.clear();
    if (!forced_ && !preferred_.empty()) candidates_.push_back(preferred_);
    for (const auto& [time, address] : results_) {
        if (std::find(candidates_.begin(), candidates_.end(), address) == candidates_.end()) {
            candidates_.push_back(address);
        }
    }
    results_.clear();
}

std::optional<std::string> ServerSelector::take_candidate() {
    std::lock_guard lock(mutex_);
    if (candidates_.empty()) return std::nullopt;
    std::string first = std::move(candidates_.front());
    candidates_.erase(candidates_.begin());
    return first;
}

std::optional<std::string> ServerSelector::candidates_from_results() {
    std::lock_guard lock(mutex_);
    // Without results the candidates stay as they are.
    if (results_.empty()) return std::nullopt;
    candidates_.clear();
    for (const auto& [time, address] : results_) {
        if (std::find(candidates_.begin(), candidates_.end(), address) == candidates_.end()) {
            candidates_.push_back(address);
        }
    }
    results_.clear();
    // A copy of the front, which stays in the list: the next take_candidate returns the same
    // address again.
    return candidates_.front();
}

}  // namespace kemo
