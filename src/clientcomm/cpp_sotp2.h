#pragma once
// Parser of received SOTP/2.0 messages.

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "cgc_parameter_map.h"
#include "response.h"

namespace kemo {

enum class SotpMethod { Open, Close, Active, Call };

// One received message. Parameter values and the Sid arrive as GBK bytes and are
// read as UTF-8.
//
// Parsing keeps the text and notes where each parameter block lies; a value is
// converted when it is read. A handler reads a few of a notice's parameters, so the
// rest cost nothing, and an object parsed again reuses its storage.
class CPPSotp2 final : public IResponse {
  public:
    CPPSotp2() = default;
    CPPSotp2(const CPPSotp2& other);
    CPPSotp2& operator=(const CPPSotp2& other);

    // Fills the object from the deciphered payload (GBK bytes; a NUL ends the text).
    // False when the text is not a message; header lines that are malformed are
    // skipped, and a parameter block whose length runs past the text ends the parse.
    bool parse(std::string_view wire_text);

    std::int32_t get_result() const override { return result_; }
    std::int32_t get_sign() const override { return sign_; }
    double get_double(std::string_view name) const override {
        return read(name, &cgcParameter::as_double);
    }
    std::int64_t get_bigint(std::string_view name) const override {
        return read(name, &cgcParameter::as_bigint);
    }
    bool get_boolean(std::string_view name) const override {
        return read(name, &cgcParameter::as_boolean);
    }
    std::int32_t get_int(std::string_view name) const override {
        return read(name, &cgcParameter::as_int);
    }
    std::string get_string(std::string_view name) const override;
    std::size_t parameter_count() const override { return fields_.size(); }
    bool is_open() const override { return method_ == SotpMethod::Open; }
    bool has_result() const override { return has_result_; }
    std::string session_id() const override { return sid_; }

    SotpMethod method() const { return method_; }
    // CALL messages are call messages; OPEN, CLOSE and ACTIVE are session messages.
    bool is_call_message() const { return method_ == SotpMethod::Call; }
    // Every parameter, built on the first call after a parse.
    const cgcParameterMap& parameters() const;

  private:
    // Where one parameter block lies.
    struct Field {
        std::uint32_t name_at = 0;  // in text_, or in names_ when the name is converted
        std::uint32_t name_size = 0;
        std::uint32_t value_at = 0;  // in text_
        std::uint32_t value_size = 0;
        ParameterType type = ParameterType::String;
        bool converted_name = false;
    };

    void reset();
    // The UTF-8 name of a field.
    std::string_view name_of(const Field& field) const;
    // The first field of that name (map order), or nothing.
    const Field* find(std::string_view name) const;
    // The parameter a field makes: its value read as its type.
    cgcParameter make_parameter(const Field& field) const;
    template <typename T>
    T read(std::string_view name, T (cgcParameter::*reading)() const) const {
        const Field* field = find(name);
        // An absent name reads like a pointer parameter: the zero value of every getter.
        return field ? (make_parameter(*field).*reading)() : T{};
    }

    SotpMethod method_ = SotpMethod::Call;
    bool has_result_ = false;
    std::int32_t result_ = 0;
    std::int32_t sign_ = 0;
    std::string sid_;
    std::string text_;           // the received text, up to a NUL
    std::string names_;          // UTF-8 forms of names that are not ASCII
    std::vector<Field> fields_;  // in map order: by name, equal names as they arrived

    mutable std::mutex map_mutex_;
    mutable bool map_built_ = false;
    mutable cgcParameterMap map_;
};

}  // namespace kemo
