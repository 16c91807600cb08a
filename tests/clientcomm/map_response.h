#pragma once
// A protocol answer made of named integers and texts, for tests and benchmarks of code
// that reads `IResponse` (records, handlers) without building a real message.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "clientcomm/response.h"

namespace kemo::test {

class MapResponse : public IResponse {
  public:
    std::map<std::string, std::int32_t, std::less<>> ints;
    std::map<std::string, std::string, std::less<>> texts;
    std::int32_t sign = 10;
    bool open = false;

    std::int32_t get_result() const override { return 0; }
    std::int32_t get_sign() const override { return sign; }
    double get_double(std::string_view) const override { return 0; }
    std::int64_t get_bigint(std::string_view) const override { return 0; }
    bool get_boolean(std::string_view) const override { return false; }
    std::int32_t get_int(std::string_view name) const override {
        const auto it = ints.find(name);
        return it == ints.end() ? 0 : it->second;
    }
    std::string get_string(std::string_view name) const override {
        const auto it = texts.find(name);
        return it == texts.end() ? std::string() : it->second;
    }
    std::size_t parameter_count() const override { return ints.size() + texts.size(); }
    bool is_open() const override { return open; }
    bool has_result() const override { return true; }
    std::string session_id() const override { return {}; }
};

}  // namespace kemo::test
