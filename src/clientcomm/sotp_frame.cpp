/*
 * Wraps payloads into length-prefixed frames and cuts a received byte stream back into payloads.
 * Received bytes enter the reader's buffer through prepare() and commit(), and feed() does both
 * for bytes already at hand. next() then judges one frame per call and moves begin_ past it. One
 * receive can hold several frames, so next() has to be repeated until it returns NeedMore or
 * Oversized.
 */
#include "sotp_frame.h"

#include <cstring>

#include "crypter.h"

namespace kemo {

std::string encode_frame(std::string_view payload) {
    std::string frame;
    frame.reserve(kFrameHeaderSize + payload.size() + 1);
    frame += '\x02';
    frame += '\x00';
    frame += '\x01';
    const auto n = static_cast<std::uint32_t>(payload.size());
    // Lowest byte first: a payload of 300 bytes (0x12C) is announced as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) frame += static_cast<char>((n >> (8 * i)) & 0xFF);
    frame += payload;
    frame += '\x03';
    return frame;
}

std::string seal_frame(const CCrypter& crypter, std::string_view message) {
    // Sized in one go so that encipher() can write straight behind the header; the announced
    // length is the enciphered size, not message.size().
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
    std::span<char> room = prepare(bytes.size());
    bytes.copy(room.data(), bytes.size());
    commit(bytes.size());
}

std::span<char> FrameReader::prepare(std::size_t size) {
    if (begin_ == end_) {
        begin_ = end_ = 0;
    } else if (begin_ > 0 && buffer_.size() - end_ < size) {
        // What is left is the start of one frame: move it to the front.
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (buffer_.size() - end_ < size) buffer_.resize(end_ + size);
    return std::span<char>(buffer_.data() + end_, buffer_.size() - end_);
}

void FrameReader::commit(std::size_t n) { end_ += n; }

FrameReader::Event FrameReader::next(std::string& payload) {
    std::string_view view;
    const Event event = next(view);
    if (event == Event::Frame) payload.assign(view);
    return event;
}

FrameReader::Event FrameReader::next(std::string_view& payload) {
    if (broken_) return Event::Oversized;
    const std::string_view data(buffer_.data() + begin_, end_ - begin_);
    if (data.size() < kFrameHeaderSize) return Event::NeedMore;
    if (data[0] != '\x02' || data[1] != '\x00' || data[2] != '\x01') {
        begin_ += kFrameHeaderSize;
        return Event::BadStart;
    }
    std::uint32_t n = 0;
    // Without the cast to unsigned char, a byte such as 0xFF could be sign-extended and overwrite
    // the higher bytes of the length.
    for (int i = 0; i < 4; ++i)
        n |= std::uint32_t{static_cast<unsigned char>(data[3 + i])} << (8 * i);
    if (n > max_payload_) {
        // begin_ stays on this header and the flag is never reset, so feeding more bytes cannot
        // revive the reader.
        broken_ = true;
        return Event::Oversized;
    }
    const std::size_t whole = kFrameHeaderSize + n + 1;
    // For n = 5 a whole frame takes 7 + 5 + 1 = 13 bytes; with fewer, nothing is consumed and the
    // next call reads the same header again.
    if (data.size() < whole) return Event::NeedMore;
    const bool good_end = data[whole - 1] == '\x03';
    if (good_end) payload = data.substr(kFrameHeaderSize, n);
    begin_ += whole;
    return good_end ? Event::Frame : Event::BadEnd;
}

}  // namespace kemo
