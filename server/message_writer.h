#pragma once
// Composes the server's SOTP/2.0 messages: session answers, call answers and pushed
// messages. Everything handed in is UTF-8; the text produced is the GBK wire form.

#include <cstdint>
#include <string>
#include <string_view>

#include "clientcomm/cgc_parameter.h"
#include "clientcomm/cgc_parameter_map.h"

namespace kemo {

class MessageWriter {
  public:
    // "CALL SOTP/2.0 <result>\nCid: <cid>\nSign: <sign>\n" followed by the parameters.
    MessageWriter(std::int32_t result, std::int32_t cid, std::int32_t sign);

    MessageWriter& add(cgcParameter parameter);
    MessageWriter& add(std::string name, std::string_view text);
    MessageWriter& add(std::string name, std::int32_t value);

    // The wire text; parameter blocks in name order, equal names in order of addition.
    std::string text() const;

    // "<method> SOTP/2.0 <result>\nCid: <cid>\nSid: <sid>\n".
    static std::string session_answer(std::string_view method, std::int32_t result,
                                      std::int32_t cid, std::string_view sid);

  private:
    std::int32_t result_, cid_, sign_;
    cgcParameterMap parameters_;
};

}  // namespace kemo
