#pragma once
// Builder of the SOTP/2.0 messages the client sends (OPEN, ACTIVE, CALL).

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "cgc_parameter.h"
#include "cgc_parameter_map.h"

namespace kemo {

enum class BuildStatus {
    Built,
    EmptyName,  // OPEN without an application name, CALL without an operation name
    NoSession,  // ACTIVE without a session id
    TooLong,    // the text would exceed its size limit: refused, never cut
};

struct BuildReport {
    BuildStatus status = BuildStatus::Built;
    // Characters of the values that GBK lacks; they travel as '?'.
    std::size_t unmappable_characters = 0;
};

// The request state of one client: the parameters of the call being built, the
// session id, the application name and the call counter. Built texts are the GBK
// bytes that go on the wire; everything handed in is UTF-8.
//
// Several threads issue calls. Hold `lock_call()` while gathering, numbering and
// building one call so that parameters of two calls never mix; every single
// operation also locks by itself.
class SotpCallTable2 {
  public:
    static constexpr std::size_t kMaxSessionMessage = 99;
    static constexpr std::size_t kMaxCallMessage = 1999;
    static constexpr std::size_t kMaxParameterBlock = 1999;

    SotpCallTable2() = default;
    SotpCallTable2(const SotpCallTable2&) = delete;
    SotpCallTable2& operator=(const SotpCallTable2&) = delete;
    virtual ~SotpCallTable2() = default;

    [[nodiscard]] std::unique_lock<std::recursive_mutex> lock_call() const;

    void add_parameter(cgcParameter parameter);
    void clear_parameters();
    std::size_t parameter_count() const;

    // Increments the call counter and returns the new value (the next Cid).
    std::int32_t next_call_id();

    // The OPEN message (Cid 1), or empty text without an application name.
    std::string build_open(BuildReport* report = nullptr) const;
    // The ACTIVE message, or empty text without a session id.
    std::string build_active(std::int32_t cid, BuildReport* report = nullptr) const;
    // The CALL message in the session form when a session id exists, in the
    // session-less form otherwise; empty text for an empty operation name or when the
    // text would be too long. Consumes the gathered parameters either way.
    std::string build_call(std::string_view api, std::int32_t cid, std::int32_t sign,
                           BuildReport* report = nullptr);

    std::string session_id() const;
    void set_session_id(std::string sid);
    std::string app_name() const;
    void set_app_name(std::string name);

  private:
    mutable std::recursive_mutex mutex_;
    cgcParameterMap parameters_;
    std::string session_id_;
    std::string app_name_;
    // User and password of the session-less form; this client never sets them.
    std::string user_;
    std::string password_;
    std::uint32_t call_counter_ = 0;
};

}  // namespace kemo
