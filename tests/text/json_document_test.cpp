/*
 * Gives parse_json_document texts it must read, among them ones with a byte order mark, comments
 * or trailing blanks, and texts it must refuse by returning no value. A second test looks up the
 * values of a document that was read.
 */
#include "text/json_document.h"

#include <gtest/gtest.h>

#include <string>

namespace kemo {
namespace {

struct DocumentCase {
    const char* name;
    std::string text;
    bool readable;
};

TEST(JsonDocumentTest, ReadsWhatTheBackEndWritesAndRefusesTheRest) {
    // Thirty levels are within the parser's limit and 5000 are past it. The refusal has to come
    // back as an empty result, since an exception would fail the test.
    const std::string deep_but_allowed = std::string(30, '[') + std::string(30, ']');
    const std::string too_deep = std::string(5000, '[') + std::string(5000, ']');
    const DocumentCase cases[] = {
        {"object", R"({"a": 1})", true},
        {"byte order mark", "\xEF\xBB\xBF{\"a\": 1}", true},
        {"comments", "// fetched\n{\"a\": /* one */ 1}", true},
        {"trailing blanks", "{\"a\": 1}\r\n  ", true},
        {"nested within the limit", deep_but_allowed, true},
        {"empty", "", false},
        {"only a byte order mark", "\xEF\xBB\xBF", false},
        {"html error page", "<html><body>500</body></html>", false},
        {"cut off", R"({"a": [1, 2)", false},
        {"something after the document", R"({"a": 1} {"b": 2})", false},
        {"nested past the limit", too_deep, false},
    };
    for (const DocumentCase& c : cases) {
        EXPECT_EQ(parse_json_document(c.text).has_value(), c.readable) << c.name;
    }
}

TEST(JsonDocumentTest, KeepsTheValues) {
    const auto document = parse_json_document("\xEF\xBB\xBF{\"name\": \"货源\", \"n\": [1, 2]}");
    ASSERT_TRUE(document.has_value());
    EXPECT_EQ((*document)["name"].asString(), "货源");
    EXPECT_EQ((*document)["n"][1].asInt(), 2);
}

}  // namespace
}  // namespace kemo
