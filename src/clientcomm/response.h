/*
 * An abstract interface without data: callers read a message's values by name through typed const
 * getters, and strings come back by value, so they outlive the message object.
 */
#pragma once
// The read-only view of one received SOTP/2.0 message that handlers receive.

#include <cstdint>
#include <string>
#include <string_view>

namespace kemo {

class IResponse {
  public:
    // Virtual, so that an implementation can be destroyed through an IResponse pointer.
    virtual ~IResponse() = default;
    virtual std::int32_t get_result() const = 0;
    virtual std::int32_t get_sign() const = 0;
    virtual double get_double(std::string_view name) const = 0;
    virtual std::int64_t get_bigint(std::string_view name) const = 0;
    virtual bool get_boolean(std::string_view name) const = 0;
    virtual std::int32_t get_int(std::string_view name) const = 0;
    virtual std::string get_string(std::string_view name) const = 0;
    virtual std::size_t parameter_count() const = 0;
    virtual bool is_open() const = 0;
    virtual bool has_result() const = 0;
    virtual std::string session_id() const = 0;
};

}  // namespace kemo
