#pragma once
// What a window implements to receive server messages. Handlers run on the client's
// dispatch thread, one message at a time.

#include <cstdint>

namespace kemo {

class IResponse;

class CgcClientHandler {
  public:
    virtual ~CgcClientHandler() = default;
    // The message is valid only during the call.
    virtual void on_message(const IResponse& message) = 0;
    // Never invoked by this client; kept for the interface's other implementations.
    virtual void on_event(std::int32_t) {}
    virtual void on_call_failed(std::int32_t /*cid*/, std::int32_t /*sign*/, bool /*flag*/) {}
};

}  // namespace kemo
