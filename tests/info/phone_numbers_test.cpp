// The numbers the call menu offers for a phone text, and what is dialled for each.

#include "info/phone_numbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kemo {
namespace {

TEST(PhoneNumbers, RunsOfSixBytesOrMoreFromTextsOfSevenBytesOrMore) {
    struct Case {
        std::string text;
        std::vector<std::string> numbers;
    } const cases[] = {
        {"", {}},
        {"123456", {}},                // six bytes: too short a text
        {"1234567", {"1234567"}},      // seven
        {" 123456", {"123456"}},       // the text counts, the run is six
        {"12345 678901", {"678901"}},  // a five-byte run is not a number
        {"0571-86001001 13805710001", {"0571-86001001", "13805710001"}},
        {"电话0571-8600,手机13805710001", {"0571-8600", "13805710001"}},
        {"电话123", {}},  // 7 GBK bytes but no run long enough
        {"----------", {"----------"}},
        {"138057100011380571000113805710001", {"138057100011380571000113805710001"}},
        {"abc 400-800-1007 0571-86001001", {"400-800-1007", "0571-86001001"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(extract_phone_numbers(c.text), c.numbers) << c.text;
    }
}

TEST(PhoneNumbers, TextLengthCountsGbkBytesNotCharacters) {
    // Three Chinese characters are six GBK bytes (nine in UTF-8): still too short.
    EXPECT_TRUE(extract_phone_numbers("电话号").empty());
    // "号码" (4 bytes) and "123" (3) make seven, but the run is short.
    EXPECT_TRUE(extract_phone_numbers("号码123").empty());
    EXPECT_EQ(extract_phone_numbers("号123456"), std::vector<std::string>{"123456"});
}

TEST(PhoneNumbers, DialledNumbersLoseTheirDashes) {
    EXPECT_EQ(dial_digits("0571-86001001"), "057186001001");
    EXPECT_EQ(dial_digits("400-800-1007"), "4008001007");
    EXPECT_EQ(dial_digits("13805710001"), "13805710001");
    EXPECT_EQ(dial_digits("---"), "");
}

}  // namespace
}  // namespace kemo
