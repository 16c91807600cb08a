#include "sotp_frame.h"

#include "crypter.h"

namespace kemo {

std::string encode_frame(std::string_view payload) {
    std::string frame;
    frame.reserve(kFrameHeaderSize + payload.size() + 1);
    frame += '\x02';
    frame += '\x00';
    frame += '\x01';
    const auto n = static_cast<std::uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) frame += static_cast<char>((n >> (8 * i)) & 0xFF);
    frame += payload;
    frame += '\x03';
    return frame;
}

std::string seal_frame(const CCrypter& crypter, std::string_view message) {
    std::string frame(kFrameHeaderSize + CCrypter::enciphered_size(message.size()) + 1, '\0');
    const std::uint32_t n = static_cast<std::uint32_t>(frame.size() - kFrameHeaderSize - 1);
    frame[0] = '\x02';
    frame[1] = '\x00';
    frame[2] = '\x01';
    for (int i = 0; i < 4; ++i) frame[3 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    crypter.encipher(message, reinterpret_cast<std::uint8_t*>(frame.data() + kFrameHeaderSize));
    frame.back() = '\x03';
    return frame;
}

void FrameReader::feed(std::string_view bytes) {
    if (consumed_ > 0 && consumed_ * 2 >= buffer_.size()) {
        buffer_.erase(0, consumed_);
        consumed_ = 0;
    }
    buffer_.append(bytes);
}

void FrameReader::consume(std::size_t n) { consumed_ += n; }

FrameReader::Event FrameReader::next(std::string& payload) {
    if (broken_) return Event::Oversized;
    const std::string_view data = std::string_view(buffer_).substr(consumed_);
    if (data.size() < kFrameHeaderSize) return Event::NeedMore;
    if (data[0] != '\x02' || data[1] != '\x00' || data[2] != '\x01') {
        consume(kFrameHeaderSize);
        return Event::BadStart;
    }
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= std::uint32_t{static_cast<unsigned char>(data[3 + i])} << (8 * i);
    if (n > max_payload_) {
        broken_ = true;
        return Event::Oversized;
    }
    const std::size_t whole = kFrameHeaderSize + n + 1;
    if (data.size() < whole) return Event::NeedMore;
    const bool good_end = data[whole - 1] == '\x03';
    if (good_end) payload.assign(data.substr(kFrameHeaderSize, n));
    consume(whole);
    return good_end ? Event::Frame : Event::BadEnd;
}

}  // namespace kemo
