#pragma once
// The frame that carries one enciphered message on the connection:
// 02 00 01, the payload length (32-bit little-endian), the payload, 03.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kemo {

class CCrypter;

constexpr std::size_t kFrameHeaderSize = 7;
// No message of this protocol comes near this; a peer announcing more is broken or hostile.
constexpr std::size_t kMaxFramePayload = 1024 * 1024;

// Header, payload and end byte around an already enciphered payload.
std::string encode_frame(std::string_view payload);
// Enciphers a message (wire bytes) and frames it.
std::string seal_frame(const CCrypter& crypter, std::string_view message);

// Splits a byte stream into frames the way the receiving side reads them: a header
// with a wrong start is skipped 7 bytes at a time, a frame with a wrong end byte is
// dropped whole, and a length beyond kMaxFramePayload ends the stream.
class FrameReader {
  public:
    enum class Event {
        Frame,      // `payload` holds the next payload
        NeedMore,   // the buffered bytes hold no whole frame yet
        BadStart,   // 7 bytes skipped
        BadEnd,     // one frame dropped
        Oversized,  // the announced length is beyond the bound: the stream is unusable
    };

    explicit FrameReader(std::size_t max_payload = kMaxFramePayload) : max_payload_(max_payload) {}

    void feed(std::string_view bytes);
    // Room for at least `size` more bytes, to receive into directly; commit() then
    // counts what was written there.
    std::span<char> prepare(std::size_t size);
    void commit(std::size_t n);

    Event next(std::string& payload);
    // As above without a copy: `payload` points into the reader's buffer and stays valid
    // until the next feed() or prepare().
    Event next(std::string_view& payload);
    // Bytes received but not yet part of a whole frame.
    std::size_t buffered() const { return end_ - begin_; }

  private:
    std::size_t max_payload_;
    // Received bytes are [begin_, end_); the storage beyond end_ is room to receive into.
    std::string buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool broken_ = false;
};

}  // namespace kemo
