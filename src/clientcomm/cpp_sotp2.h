#pragma once
// Parser of received SOTP/2.0 messages.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cgc_parameter_map.h"
#include "response.h"

namespace kemo {

enum class SotpMethod { Open, Close, Active, Call };

// One received message. Parameter values and the Sid arrive as GBK bytes and are
// kept as UTF-8.
class CPPSotp2 final : public IResponse {
  public:
    // Fills the object from the deciphered payload (GBK bytes; a NUL ends the text).
    // False when the text is not a message; header lines that are malformed are
    // skipped, and a parameter block whose length runs past the text ends the parse.
    bool parse(std::string_view wire_text);

    std::int32_t get_result() const override { return result_; }
    std::int32_t get_sign() const override { return sign_; }
    double get_double(std::string_view name) const override { return parameters_.get_double(name); }
    std::int64_t get_bigint(std::string_view name) const override {
        return parameters_.get_bigint(name);
    }
    bool get_boolean(std::string_view name) const override { return parameters_.get_boolean(name); }
    std::int32_t get_int(std::string_view name) const override { return parameters_.get_int(name); }
    std::string get_string(std::string_view name) const override {
        return parameters_.get_string(name);
    }
    std::size_t parameter_count() const override { return parameters_.count(); }
    bool is_open() const override { return method_ == SotpMethod::Open; }
    bool has_result() const override { return has_result_; }
    std::string session_id() const override { return sid_; }

    SotpMethod method() const { return method_; }
    // CALL messages are call messages; OPEN, CLOSE and ACTIVE are session messages.
    bool is_call_message() const { return method_ == SotpMethod::Call; }
    const cgcParameterMap& parameters() const { return parameters_; }

  private:
    void reset();

    SotpMethod method_ = SotpMethod::Call;
    bool has_result_ = false;
    std::int32_t result_ = 0;
    std::int32_t sign_ = 0;
    std::string sid_;
    cgcParameterMap parameters_;
    std::vector<cgcParameter> received_;  // storage of the parameters of the last parse
};

}  // namespace kemo
