// kemo-server-load: holds many logged-in sessions on a kemo-devserver, each following
// one of a set of cities, and counts the live rows delivered to them over a time span,
// together with the server's CPU time over the same span.
//
//   kemo-server-load --write-accounts FILE --sessions N
//   kemo-server-load --port P --server-pid PID [--sessions 500] [--cities 20] [--seconds 10]

#include <arpa/inet.h>
#include <json/json.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "clientcomm/cpp_sotp2.h"
#include "clientcomm/crypter.h"
#include "clientcomm/sotp_call_table2.h"
#include "clientcomm/sotp_frame.h"
#include "notice_generator.h"
#include "password_hash.h"

namespace {

using Clock = std::chrono::steady_clock;

// Defaults for a run against a server on the same machine. server_pid 0 means that no CPU time is
// measured, and an empty write_accounts means that the load is run instead of an accounts file
// being written.
struct Options {
    std::string host = "127.0.0.1";
    int port = 8010;
    int sessions = 500;
    int cities = 20;
    double seconds = 10;
    int server_pid = 0;
    std::string write_accounts;
};

// The accounts file and the login in poll() both take the name from here, so a session's index is
// enough to find its account. Index 7 gives "load0007"; from 10000 on the number simply grows
// wider.
std::string account_name(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "load%04d", i);
    return name;
}

// Seconds of CPU (user + system) the process has used, from /proc/PID/stat.
double cpu_seconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The second field is the command name in parentheses, which may itself hold spaces or
    // parentheses. Searching for the last ')' steps over it whatever it contains.
    std::size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    // Skipping ") " leaves the text at field 3, the process state, which is why the loop below
    // starts counting at 3. Fields 14 and 15 are the user and system time in clock ticks.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    // Ticks become seconds through the system's tick rate: at 100 ticks a second, 250 user and 50
    // system ticks give 3.0.
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Writes accounts 0 to sessions - 1, the same indices that a load run of that size logs in with.
// The password hashed here must stay equal to the one poll() sends, or the logins are refused.
void write_accounts(const Options& o) {
    Json::Value list(Json::arrayValue);
    for (int i = 0; i < o.sessions; ++i) {
        Json::Value a;
        a["Account"] = account_name(i);
        // Few iterations: hundreds of logins at once would otherwise dominate the run.
        a["PasswordHash"] = kemo::PasswordHash::make("load", 1000);
        a["UserID"] = 50000 + i;
        a["City"] = std::string(kemo::NoticeGenerator::kBusyCities[i % 20]);
        a["UserType"] = "000";
        list.append(a);
    }
    Json::Value root;
    root["accounts"] = list;
    std::ofstream(o.write_accounts) << root;
}

// One connection with its own frame reader and call table, because partly received frames and
// session ids belong to a single connection. The index selects both the account and the city
// followed.
struct Session {
    int fd = -1;
    int index = 0;
    kemo::FrameReader reader;
    std::unique_ptr<kemo::SotpCallTable2> calls = std::make_unique<kemo::SotpCallTable2>();
    bool ready = false;
    std::uint64_t frames = 0;
};

// Drives all sessions from one thread through one epoll set. run() connects them and measures;
// poll() moves each session through open, login and follow, then merely counts its frames.
class Load {
  public:
    explicit Load(Options o) : o_(std::move(o)) {}

    int run() {
        epoll_ = epoll_create1(0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(o_.port));
        inet_pton(AF_INET, o_.host.c_str(), &a.sin_addr);
        // Sized once, before any reference or index into the vector is taken. The epoll entries
        // store indices into it, so it must not be reordered or shrunk while they are registered.
        sessions_.resize(static_cast<std::size_t>(o_.sessions));
        for (int i = 0; i < o_.sessions; ++i) {
            Session& s = sessions_[static_cast<std::size_t>(i)];
            s.index = i;
            s.fd = socket(AF_INET, SOCK_STREAM, 0);
            if (connect(s.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                std::perror("connect");
                return 1;
            }
            int one = 1;
            // Sends the small call frames at once instead of letting the kernel hold them back to
            // be joined with later data.
            setsockopt(s.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            epoll_event e{};
            e.events = EPOLLIN;
            // The event carries the session's index, which poll() uses to find the session again.
            e.data.u32 = static_cast<std::uint32_t>(i);
            epoll_ctl(epoll_, EPOLL_CTL_ADD, s.fd, &e);
            s.calls->set_app_name("Logistics");
            // The session's first message. The server's answer to it starts the login in poll(),
            // so nothing more is sent from here.
            send(s, s.calls->build_open());
        }
        // Setup: every session opens, logs in and follows its city.
        const auto setup_deadline = Clock::now() + std::chrono::seconds(60);
        // ready_ grows by one for each session whose follow call is answered. The deadline is
        // looked at between polls of at most 100 ms, so a setup that stalls ends about a minute
        // after it began.
        while (ready_ < o_.sessions) {
            if (Clock::now() > setup_deadline) {
                std::fprintf(stderr, "only %d of %d sessions ready\n", ready_, o_.sessions);
                return 1;
            }
            poll(100, true);
        }
        // Let the history pages drain, then measure.
        const auto drain_until = Clock::now() + std::chrono::seconds(1);
        while (Clock::now() < drain_until) poll(50, false);
        // Frames are counted from the first one on, setup included, so the result is the
        // difference between two totals.
        std::uint64_t before = total();
        double cpu_before = o_.server_pid ? cpu_seconds(o_.server_pid) : 0;
        const auto start = Clock::now();
        const auto end = start + std::chrono::duration<double>(o_.seconds);
        while (Clock::now() < end) poll(50, false);
        // The last poll may run up to 50 ms past the end, so the rate is taken over the time
        // really spent and not over the seconds asked for.
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        std::uint64_t delivered = total() - before;
        double cpu = o_.server_pid ? cpu_seconds(o_.server_pid) - cpu_before : 0;
        // The last figure is CPU milliseconds per 10,000 delivered frames: 2.5 s of CPU for 50,000
        // frames gives 2.5 * 1000 * 10000 / 50000 = 500. With nothing delivered it prints 0
        // instead of dividing by zero.
        std::printf(
            "sessions=%d cities=%d seconds=%.1f delivered=%llu delivered_per_s=%.0f "
            "server_cpu_s=%.2f server_cpu_ms_per_10k=%.1f\n",
            o_.sessions, o_.cities, elapsed, static_cast<unsigned long long>(delivered),
            double(delivered) / elapsed, cpu,
            delivered ? cpu * 1000.0 * 10000.0 / double(delivered) : 0.0);
        for (Session& s : sessions_) ::close(s.fd);
        ::close(epoll_);
        return 0;
    }

  private:
    std::uint64_t total() const {
        std::uint64_t n = 0;
        for (const Session& s : sessions_) n += s.frames;
        return n;
    }

    void send(Session& s, const std::string& text) {
        std::string frame = kemo::seal_frame(crypter_, text);
        std::size_t done = 0;
        while (done < frame.size()) {
            // A send may take just part of the frame, so the loop goes on from what was accepted.
            // MSG_NOSIGNAL turns a closed connection into an error return, where a SIGPIPE would
            // end the whole process.
            ssize_t n = ::send(s.fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
            if (n <= 0) throw std::runtime_error("send failed");
            done += static_cast<std::size_t>(n);
        }
    }

    // The caller first adds the parameters to the session's call table. The sign comes back in the
    // answer, and poll() uses it to tell a login (1) from a follow (3).
    void call(Session& s, const char* api, int sign) {
        send(s, s.calls->build_call(api, s.calls->next_call_id(), sign));
    }

    // Waits once for input and handles up to 256 sessions that have some. With setup true, the
    // messages of sessions that are not ready yet are decrypted and answered; otherwise frames are
    // counted and dropped.
    void poll(int timeout_ms, bool setup) {
        epoll_event events[256];
        int n = epoll_wait(epoll_, events, 256, timeout_ms);
        char buffer[65536];
        std::string payload, text;
        for (int i = 0; i < n; ++i) {
            Session& s = sessions_[events[i].data.u32];
            // One read per event is enough: the epoll set is level-triggered, so bytes left in the
            // socket are reported again by the next wait. MSG_DONTWAIT keeps one session from
            // blocking the others.
            ssize_t got = ::recv(s.fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got <= 0) {
                if (got == 0) throw std::runtime_error("the server closed a session");
                continue;
            }
            s.reader.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
            // One read can hold several frames or end inside one, so complete frames are taken
            // until the reader has no more to give.
            while (s.reader.next(payload) == kemo::FrameReader::Event::Frame) {
                ++s.frames;
                if (!setup || s.ready) continue;  // counting only: no need to read the rows
                if (!crypter_.decipher(payload, text)) throw std::runtime_error("bad payload");
                kemo::CPPSotp2 m;
                if (!m.parse(text)) continue;
                if (m.is_open()) {
                    // The session id comes with the open answer and is stored before the login
                    // call is built.
                    s.calls->set_session_id(m.session_id());
                    s.calls->add_parameter(kemo::cgcParameter("Account", account_name(s.index)));
                    s.calls->add_parameter(kemo::cgcParameter("Password", "load"));
                    call(s, "AccRegister", 1);
                } else if (m.get_sign() == 1) {
                    if (m.get_result() != 0) throw std::runtime_error("login refused");
                    // Spreads the sessions evenly: 500 sessions over 20 cities put 25 on each.
                    // main() keeps cities between 1 and 20, so the remainder is defined.
                    const auto city = kemo::NoticeGenerator::kBusyCities[static_cast<std::size_t>(
                        s.index % o_.cities)];
                    s.calls->add_parameter(kemo::cgcParameter("City", std::string(city)));
                    s.calls->add_parameter(
                        kemo::cgcParameter("CityID", catalogue_.get_city_id(city)));
                    s.calls->add_parameter(kemo::cgcParameter("Type", 0));
                    call(s, "CityChange", 3);
                } else if (m.get_sign() == 3) {
                    // From here on the session's frames skip the parsing above, so ready_ cannot
                    // count the same session twice.
                    s.ready = true;
                    ++ready_;
                }
            }
        }
    }

    Options o_;
    const kemo::CCrypter crypter_;
    const kemo::CCityList catalogue_;
    std::vector<Session> sessions_;
    int epoll_ = -1;
    int ready_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    try {
        // Options come in pairs of name and value. The city count is held to 1 to 20 and the time
        // span to at most 120 seconds, so --cities 50 runs with 20.
        for (int i = 1; i + 1 < argc; i += 2) {
            std::string option = argv[i], value = argv[i + 1];
            if (option == "--host")
                o.host = value;
            else if (option == "--port")
                o.port = std::stoi(value);
            else if (option == "--sessions")
                o.sessions = std::stoi(value);
            else if (option == "--cities")
                o.cities = std::min(20, std::max(1, std::stoi(value)));
            else if (option == "--seconds")
                o.seconds = std::min(120.0, std::stod(value));
            else if (option == "--server-pid")
                o.server_pid = std::stoi(value);
            else if (option == "--write-accounts")
                o.write_accounts = value;
            else
                throw std::invalid_argument("unknown option " + option);
        }
        // Writing the accounts is a mode of its own: it ends the program before any connection is
        // made, and of the other options just --sessions matters to it.
        if (!o.write_accounts.empty()) {
            write_accounts(o);
            return 0;
        }
        return Load(o).run();
    } catch (const std::exception& e) {
        // Numbers that cannot be read, a refused login and a session closed by the server all
        // arrive here as exceptions and end with status 1.
        std::fprintf(stderr, "kemo-server-load: %s\n", e.what());
        return 1;
    }
}
