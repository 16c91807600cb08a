/*
 * Checks how payloads are wrapped into frames and how the reader gets them back out of a byte
 * stream. Most tests put bytes in, through feed or through prepare and commit, and then call next
 * until it reports NeedMore. They cover whole and split frames, damaged ones, and lengths over the
 * limit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "clientcomm/crypter.h"
#include "clientcomm/sotp_frame.h"

namespace kemo {
namespace {

using Event = FrameReader::Event;

TEST(Frame, LayoutOfAFrame) {
    std::string frame = encode_frame("abc");
    // Three fixed bytes, the length 3 as four bytes with the lowest first, the payload and an end
    // byte make 11. The count is spelled out because the text holds NULs, and the literal is split
    // so that "abc" is not read as part of the \x00 escape.
    EXPECT_EQ(frame, std::string("\x02\x00\x01\x03\x00\x00\x00"
                                 "abc\x03",
                                 11));
    CCrypter crypter;
    std::string sealed = seal_frame(crypter, "OPEN SOTP/2.0\nCid: 1\nApp: Logistics\n");
    // The message has 36 bytes, which the crypter pads to 48; the 7 header bytes and the end byte
    // come on top.
    ASSERT_EQ(sealed.size(), 7u + 48u + 1u);
    EXPECT_EQ(static_cast<unsigned char>(sealed[3]), 48u);
    EXPECT_EQ(crypter.decipher(sealed.substr(7, 48)), "OPEN SOTP/2.0\nCid: 1\nApp: Logistics\n");
}

TEST(FrameReader, SplitsAStreamFedInPieces) {
    const std::string stream = encode_frame("first") + encode_frame("") + encode_frame("third");
    FrameReader reader;
    std::vector<std::string> payloads;
    std::string payload;
    for (char byte : stream) {
        reader.feed(std::string_view(&byte, 1));
        // Draining after each single byte shows that a partial header or payload yields NeedMore
        // and is kept for the next feed. The empty payload still counts as a frame.
        for (Event e; (e = reader.next(payload)) != Event::NeedMore;) {
            ASSERT_EQ(e, Event::Frame);
            payloads.push_back(payload);
        }
    }
    EXPECT_EQ(payloads, (std::vector<std::string>{"first", "", "third"}));
    EXPECT_EQ(reader.buffered(), 0u);
}

TEST(FrameReader, SkipsBadStartsAndDropsBadEnds) {
    std::string bad_end = encode_frame("dropped");
    bad_end.back() = '\x04';
    const std::string stream = std::string("garbage") + bad_end + encode_frame("kept");
    FrameReader reader;
    reader.feed(stream);
    std::string payload;
    // One event covers the whole run of garbage, and the reader picks up again at the next start
    // byte.
    EXPECT_EQ(reader.next(payload), Event::BadStart);  // 7 bytes of garbage
    EXPECT_EQ(reader.next(payload), Event::BadEnd);
    EXPECT_EQ(reader.next(payload), Event::Frame);
    EXPECT_EQ(payload, "kept");
    EXPECT_EQ(reader.next(payload), Event::NeedMore);
}

TEST(FrameReader, RefusesHostileLengthsWithoutWaitingForThem) {
    FrameReader reader;
    // The length bytes read as 0x7FFFFFFF. Only the header is there, so a reader that waited for
    // the payload would report NeedMore.
    reader.feed(std::string("\x02\x00\x01\xFF\xFF\xFF\x7F", 7));
    std::string payload;
    EXPECT_EQ(reader.next(payload), Event::Oversized);
    reader.feed(encode_frame("after"));
    EXPECT_EQ(reader.next(payload), Event::Oversized);  // the stream stays unusable

    // The limit is inclusive: a payload of 16 bytes passes and one of 17 is refused.
    FrameReader bounded(16);
    bounded.feed(encode_frame(std::string(16, 'a')) + encode_frame(std::string(17, 'a')));
    EXPECT_EQ(bounded.next(payload), Event::Frame);
    EXPECT_EQ(bounded.next(payload), Event::Oversized);
}

TEST(FrameReader, ReceivesIntoItsOwnBufferAndHandsOutPayloadsInPlace) {
    // Frames of many sizes, one longer than a whole receive, in uneven reads.
    const std::vector<std::string> sent = {"a", std::string(300, 'b'), "", std::string(5000, 'c'),
                                           "tail"};
    std::string stream;
    for (const std::string& payload : sent) stream += encode_frame(payload);
    FrameReader reader;
    std::vector<std::string> received;
    // The steps run 1, 3, 9, 27, 81, 243, 729, then 2187 % 1024 = 139, and so on. They stay odd,
    // so never 0, and below 1024, so a read always fits the room asked for. The 5000-byte payload
    // has to be collected over several of them.
    for (std::size_t at = 0, step = 1; at < stream.size(); at += step, step = step * 3 % 1024) {
        const std::size_t n = std::min(step, stream.size() - at);
        const std::span<char> room = reader.prepare(1024);
        ASSERT_GE(room.size(), 1024u);
        stream.copy(room.data(), n, at);
        reader.commit(n);
        std::string_view payload;
        for (Event e; (e = reader.next(payload)) != Event::NeedMore;) {
            ASSERT_EQ(e, Event::Frame);
            // The view points into the reader's own buffer, so the payload is copied before the
            // reader is used again.
            received.emplace_back(payload);
        }
    }
    EXPECT_EQ(received, sent);
    EXPECT_EQ(reader.buffered(), 0u);
}

}  // namespace
}  // namespace kemo
