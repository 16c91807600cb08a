// The client object's receiving side: notices from a loopback socket through the
// receive thread, decipher, queue, parse and dispatch to a handler.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "clientcomm/cgc_base_client.h"
#include "clientcomm/cgc_client_handler.h"
#include "clientcomm/crypter.h"
#include "clientcomm/response.h"
#include "clientcomm/sotp_frame.h"
#include "text/gbk.h"

namespace kemo {
namespace {

using Clock = std::chrono::steady_clock;

double cpu_seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A parameter block in UTF-8; the whole text is converted to GBK before it is sealed.
std::string block(const std::string& name, const std::string& type, const std::string& value) {
    return "Pv: " + name + ";pt=" + type + ";pl=" + std::to_string(gbk_width(value)) + "\n" +
           value + "\n";
}

// A live notice (Sign 10) of 15 parameters; "Stamp" carries the send time for latency.
std::string notice_text(long long stamp) {
    return "CALL SOTP/2.0 0\nCid: 0\nSign: 10\n" + block("CityID", "int", "571") +
           block("Ext", "string", "{\"CreateCity\":\"杭州\",\"Mid\":8823}") +
           block("FromCity", "string", "杭州") + block("GlobalID", "int", "8812345") +
           block("ID", "int", "1234567") + block("Ico", "string", "[{\"ico\":2}]") +
           block("LineNum", "int", "0") + block("Loc", "string", "0571") +
           block("Message", "string", "杭州到上海，20吨配件，求9.6米高栏车") +
           block("Phone", "string", "13857112345") +
           block("SendTime", "string", "2026-12-12 09:30:15") +
           block("Stamp", "string", std::to_string(stamp)) + block("State", "string", "正常") +
           block("ToCity", "string", "上海") + block("TypeID", "int", "1") +
           block("UserID", "int", "88231");
}

// A loopback peer that answers OPEN and then sends what the benchmark asks for.
class LocalSender {
  public:
    LocalSender() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 1);
        socklen_t size = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~LocalSender() {
        if (peer_ >= 0) close(peer_);
        close(listener_);
    }
    std::uint16_t port() const { return port_; }
    // Accepts the client and answers its OPEN.
    void accept_client() {
        peer_ = accept(listener_, nullptr, nullptr);
        // A send buffer deep enough that the client's own reads pull the next frames
        // through loopback: the sender thread need not be scheduled again for every
        // window of data, as a remote server's would not have to be.
        int size = 4 * 1024 * 1024;
        setsockopt(peer_, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        char buffer[256];
        recv(peer_, buffer, sizeof buffer, 0);  // the OPEN frame
        send_all(seal_frame(crypter_, "OPEN SOTP/2.0 0\nCid: 1\nSid: bench\n"));
    }
    void send_all(const std::string& bytes) {
        for (std::size_t sent = 0; sent < bytes.size();) {
            ssize_t n = send(peer_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }
    const CCrypter& crypter() const { return crypter_; }

  private:
    CCrypter crypter_;
    int listener_ = -1;
    int peer_ = -1;
    std::uint16_t port_ = 0;
};

class CountingHandler : public CgcClientHandler {
  public:
    void on_message(const IResponse& m) override {
        if (m.get_sign() != 10) {
            if (m.is_open()) opened = true;
            return;
        }
        const long long now = Clock::now().time_since_epoch().count();
        // Read what a list row reads, so dispatch does real work.
        benchmark::DoNotOptimize(m.get_string("Message"));
        benchmark::DoNotOptimize(m.get_int("LineNum"));
        // Integers on the wire are 32-bit: the 64-bit stamp travels as text.
        const long long stamp = std::stoll("0" + m.get_string("Stamp"));
        if (stamp != 0) latencies.push_back(now - stamp);
        // The waiting benchmark is woken once, when its count is reached: a wake-up per
        // notice would measure the benchmark's own thread instead of the client.
        if (received.fetch_add(1) + 1 >= target.load()) {
            std::lock_guard lock(mutex);
            cv.notify_all();
        }
    }
    void wait_for(std::size_t count) {
        target = count;
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return received.load() >= count; });
    }
    std::atomic<bool> opened{false};
    std::mutex mutex;
    std::condition_variable cv;
    std::atomic<std::size_t> received{0};
    std::atomic<std::size_t> target{0};
    std::vector<long long> latencies;  // written by the dispatcher, read after wait_for
};

struct Connected {
    LocalSender sender;
    CountingHandler handler;
    std::unique_ptr<CgcBaseClient> client;
    Connected() {
        ClientSettings settings;
        settings.sotp_port = sender.port();
        settings.probing = false;
        settings.keep_alive_interval = std::chrono::hours(1);
        client = std::make_unique<CgcBaseClient>(settings);
        client->set_app_name("Logistics");
        client->set_server_address("127.0.0.1");
        client->set_server_forced(true);
        client->add_handler(&handler);
        client->start();
        sender.accept_client();
        while (!handler.opened) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// Notices per second from the socket to the handler, against the rate at which one
// thread deciphers the same notices alone, both measured in every iteration. The frames
// are sealed beforehand so the sender costs only its write calls. The receive thread
// deciphers and the dispatcher parses and calls the handler: with the two overlapped and
// nothing else in the way, the socket-to-handler rate comes close to the decipher rate.
void BM_NoticesToHandler(benchmark::State& state) {
    constexpr double kBound = 0.8;  // the least acceptable ratio
    Connected c;
    const std::size_t batch = 20000;
    std::string frames;
    for (std::size_t i = 0; i < batch; ++i)
        frames += seal_frame(c.sender.crypter(), utf8_to_gbk(notice_text(0)).text);
    std::vector<std::string_view> payloads;
    payloads.reserve(batch);
    for (std::size_t at = 0; at < frames.size();) {
        std::uint32_t n = 0;
        for (int i = 0; i < 4; ++i)
            n |= std::uint32_t{static_cast<unsigned char>(frames[at + 3 + i])} << (8 * i);
        payloads.push_back(std::string_view(frames).substr(at + kFrameHeaderSize, n));
        at += kFrameHeaderSize + n + 1;
    }
    std::string text;
    std::size_t expected = 0;
    double decipher_seconds = 0, handler_seconds = 0;
    double decipher_cpu = 0, client_cpu = 0;
    for (auto _ : state) {
        // (a) The same notices deciphered on this thread alone.
        const double decipher_cpu_start = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
        const auto decipher_start = Clock::now();
        for (std::string_view payload : payloads) {
            benchmark::DoNotOptimize(c.sender.crypter().decipher(payload, text));
        }
        decipher_seconds += std::chrono::duration<double>(Clock::now() - decipher_start).count();
        decipher_cpu += cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - decipher_cpu_start;
        // (b) Socket to handler.
        expected += batch;
        double sender_cpu = 0;
        const double process_cpu_start = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
        const auto start = Clock::now();
        std::thread writer([&] {
            c.sender.send_all(frames);
            sender_cpu = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
        });
        c.handler.wait_for(expected);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        writer.join();
        client_cpu += cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - process_cpu_start - sender_cpu;
        handler_seconds += seconds;
        state.SetIterationTime(seconds);
    }
    const double total = static_cast<double>(expected);
    const double ratio = decipher_seconds / handler_seconds;
    state.SetItemsProcessed(static_cast<std::int64_t>(expected));
    state.counters["frame_bytes"] = static_cast<double>(frames.size() / batch);
    state.counters["decipher_per_s"] = total / decipher_seconds;
    state.counters["handler_per_s"] = total / handler_seconds;
    state.counters["ratio"] = ratio;
    state.counters["bound"] = kBound;
    // Processor time per notice, whatever the machine's load: the decipher alone, and the
    // client's threads together (receive thread, dispatcher, handler; not the sender).
    // Their quotient is what one free core would give as the ratio; a second free core
    // takes the dispatcher's share off the receive thread's.
    state.counters["decipher_cpu_us"] = decipher_cpu / total * 1e6;
    state.counters["client_cpu_us"] = client_cpu / total * 1e6;
    char label[64];
    std::snprintf(label, sizeof label, "socket-to-handler/decipher %.2f %s %.2f", ratio,
                  ratio >= kBound ? ">=" : "<", kBound);
    state.SetLabel(label);
}
BENCHMARK(BM_NoticesToHandler)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The same notice deciphered alone, one thread: the rate the socket-to-handler path is
// compared with.
void BM_DecipherNotice(benchmark::State& state) {
    const CCrypter crypter;
    const std::string frame = seal_frame(crypter, utf8_to_gbk(notice_text(0)).text);
    const std::string_view payload =
        std::string_view(frame).substr(kFrameHeaderSize, frame.size() - kFrameHeaderSize - 1);
    std::string text;
    for (auto _ : state) benchmark::DoNotOptimize(crypter.decipher(payload, text));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecipherNotice);

// Time from the sender's write of one notice to the handler, one notice at a time.
void BM_PushToHandlerLatency(benchmark::State& state) {
    Connected c;
    std::size_t expected = 0;
    for (auto _ : state) {
        const long long stamp = Clock::now().time_since_epoch().count();
        c.sender.send_all(seal_frame(c.sender.crypter(), utf8_to_gbk(notice_text(stamp)).text));
        c.handler.wait_for(++expected);
    }
    std::vector<long long> latencies = c.handler.latencies;
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_us"] = latencies[latencies.size() / 2] / 1000.0;
    state.counters["p99_us"] = latencies[latencies.size() * 99 / 100] / 1000.0;
}
BENCHMARK(BM_PushToHandlerLatency)->UseRealTime()->Iterations(2000);

}  // namespace
}  // namespace kemo
