// Cipher throughput and message build/parse rates of the protocol core.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "clientcomm/cpp_sotp2.h"
#include "clientcomm/crypter.h"
#include "clientcomm/sotp_call_table2.h"
#include "text/gbk.h"

namespace kemo {
namespace {

// A live notice as the server pushes it: 15 parameters, about 450 bytes of text.
void add_notice_parameters(SotpCallTable2& table) {
    table.add_parameter(cgcParameter("ID", 1234567));
    table.add_parameter(cgcParameter("GlobalID", "8812345"));
    table.add_parameter(cgcParameter("UserID", 88231));
    table.add_parameter(cgcParameter("TypeID", 1));
    table.add_parameter(cgcParameter("CityID", 571));
    table.add_parameter(cgcParameter("LineNum", 0));
    table.add_parameter(cgcParameter("FromCity", "杭州"));
    table.add_parameter(cgcParameter("ToCity", "上海"));
    table.add_parameter(cgcParameter("Message", "杭州到上海，20吨配件，求9.6米高栏车"));
    table.add_parameter(cgcParameter("Phone", "13857112345"));
    table.add_parameter(cgcParameter("SendTime", "2026-12-12 09:30:15"));
    table.add_parameter(cgcParameter("State", 0));
    table.add_parameter(cgcParameter("Ico", "[2,7]"));
    table.add_parameter(cgcParameter("Loc", "0571"));
    table.add_parameter(cgcParameter("Ext", "{\"CreateCity\":\"0571\",\"Mid\":\"8823\"}"));
}

std::string notice_text() {
    SotpCallTable2 table;
    table.set_session_id("s");
    add_notice_parameters(table);
    // Shape it like a server push: a result on the first line, no Api line.
    std::string call = table.build_call("Push", 3, 10);
    std::string text = "CALL SOTP/2.0 0\nCid: 3\nSign: 10\n";
    text += call.substr(call.find("Pv: "));
    return text;
}

void BM_Encipher(benchmark::State& state) {
    const CCrypter crypter;
    const std::string message(static_cast<std::size_t>(state.range(0)), 'x');
    std::vector<std::uint8_t> out(CCrypter::enciphered_size(message.size()));
    for (auto _ : state) {
        crypter.encipher(message, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Encipher)->Arg(100)->Arg(1024)->Arg(16384);

void BM_Decipher(benchmark::State& state) {
    const CCrypter crypter;
    const std::string payload =
        crypter.encipher(std::string(static_cast<std::size_t>(state.range(0)), 'x'));
    std::string message;
    for (auto _ : state) {
        bool ok = crypter.decipher(payload, message);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Decipher)->Arg(100)->Arg(1024)->Arg(16384);

// The bare 16-round block routine over the same number of bytes, without chaining:
// the floor the chained decipher is measured against.
void BM_TeaBlockLoop(benchmark::State& state) {
    const TeaKey key{0x6b347271, 0x776d7074, 0x372c687a, 0x786c616e};
    const std::size_t blocks =
        CCrypter::enciphered_size(static_cast<std::size_t>(state.range(0))) / 8;
    std::vector<std::uint32_t> words(blocks * 2, 0x12345678);
    for (auto _ : state) {
        for (std::size_t i = 0; i < words.size(); i += 2) {
            tea_decipher_block(words[i], words[i + 1], key, 16);
        }
        benchmark::DoNotOptimize(words.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TeaBlockLoop)->Arg(100)->Arg(1024)->Arg(16384);

void BM_ParseNotice(benchmark::State& state) {
    const std::string text = notice_text();
    for (auto _ : state) {
        CPPSotp2 message;
        benchmark::DoNotOptimize(message.parse(text));
    }
    state.counters["bytes"] = static_cast<double>(text.size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseNotice);

// As the dispatcher does it: one message object parsed again for every notice, then the
// fields a list row reads.
void BM_ParseNoticeReusedAndRead(benchmark::State& state) {
    const std::string text = utf8_to_gbk(notice_text()).text;
    CPPSotp2 message;
    for (auto _ : state) {
        benchmark::DoNotOptimize(message.parse(text));
        benchmark::DoNotOptimize(message.get_string("Message"));
        benchmark::DoNotOptimize(message.get_int("LineNum"));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseNoticeReusedAndRead);

void BM_BuildNotice(benchmark::State& state) {
    SotpCallTable2 table;
    table.set_session_id("s");
    for (auto _ : state) {
        add_notice_parameters(table);
        benchmark::DoNotOptimize(table.build_call("LogisticInfoSend", table.next_call_id(), 7));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildNotice);

// What the receiving side does per notice: decipher the payload, then parse it.
void BM_DecipherAndParseNotice(benchmark::State& state) {
    const CCrypter crypter;
    const std::string payload = crypter.encipher(notice_text());
    std::string text;
    for (auto _ : state) {
        crypter.decipher(payload, text);
        CPPSotp2 message;
        benchmark::DoNotOptimize(message.parse(text));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecipherAndParseNotice);

}  // namespace
}  // namespace kemo
