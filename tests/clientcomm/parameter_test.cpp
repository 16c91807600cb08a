/*
 * Checks how a named, typed parameter turns into text and back, from the bottom layer up. Number
 * parsing comes first, then the parameter's type names, conversions and getters, and last the
 * sorted map that holds parameters and looks them up by name. Most getter results follow from the
 * parsing rules: a value is often read through its text, so the clamping and leading-number rules
 * checked first explain the odd-looking numbers in the later tables.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <limits>

#include "clientcomm/cgc_parameter.h"
#include "clientcomm/cgc_parameter_map.h"
#include "clientcomm/decimal.h"

namespace kemo {
namespace {

// Blanks and tabs before the number are skipped, one sign may touch the digits, and reading ends
// at the first other character, so "12\n34" gives 12 and "- 5" gives 0. Values outside 32 bits
// clamp to the nearest limit instead of wrapping: 2147483648 reads as 2147483647.
TEST(Decimal, ReadsTheLeadingNumberAndClamps) {
    struct Case {
        const char* text;
        std::int32_t value;
    } const cases[] = {
        {"", 0},
        {"abc", 0},
        {"  -5x", -5},
        {"+17", 17},
        {"\t42 ", 42},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"99999999999999999999", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"-2147483649", std::numeric_limits<std::int32_t>::min()},
        {"- 5", 0},
        {"12\n34", 12},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_int32(c.text), c.value) << c.text;
}

TEST(Decimal, ReadsFloatsWhateverTheLocale) {
    // A locale with a decimal comma must not change the wire format.
    const char* previous = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // setlocale returns null when the locale is not installed; these checks then still run, but
    // under the locale already in force.
    EXPECT_DOUBLE_EQ(parse_double("2.5"), 2.5);
    // The exponent belongs to the number and the letters after it end it: -1.25e2 is -125.
    EXPECT_DOUBLE_EQ(parse_double("  -1.25e2xyz"), -125.0);
    EXPECT_DOUBLE_EQ(parse_double("abc"), 0.0);
    EXPECT_DOUBLE_EQ(parse_double(""), 0.0);
    // The writing direction must hold too: a point, and six decimals.
    EXPECT_EQ(cgcParameter::floating("f", 2.5).to_text(), "2.500000");
    // The numeric locale is shared by the whole process, so it goes back to "C" for tests that run
    // later.
    if (previous) std::setlocale(LC_NUMERIC, "C");
}

TEST(Parameter, TextFormsOfEveryType) {
    EXPECT_EQ(cgcParameter("a", -5).to_text(), "-5");
    EXPECT_EQ(cgcParameter::bigint("a", 5000000000LL).to_text(), "5000000000");
    EXPECT_EQ(cgcParameter::time("a", -1).to_text(), "-1");
    EXPECT_EQ(cgcParameter::boolean("a", true).to_text(), "true");
    EXPECT_EQ(cgcParameter::boolean("a", false).to_text(), "false");
    EXPECT_EQ(cgcParameter::floating("a", 2.5).to_text(), "2.500000");
    EXPECT_EQ(cgcParameter("a", "货源").to_text(), "货源");
    // These types have no text form. The int 7 held before must not show through after set_type,
    // yet the new type is still recorded.
    for (auto type : {ParameterType::Pointer, ParameterType::Object, ParameterType::ValueInfo,
                      ParameterType::Vector}) {
        cgcParameter p("a", 7);
        p.set_type(type);
        EXPECT_EQ(p.to_text(), "") << parameter_type_name(type);
        EXPECT_EQ(p.type(), type);
    }
}

TEST(Parameter, WireNamesAreExact) {
    EXPECT_EQ(parameter_type_from_name("int"), ParameterType::Int);
    EXPECT_EQ(parameter_type_from_name("bigint"), ParameterType::BigInt);
    EXPECT_EQ(parameter_type_from_name("time"), ParameterType::Time);
    EXPECT_EQ(parameter_type_from_name("boolean"), ParameterType::Boolean);
    EXPECT_EQ(parameter_type_from_name("float"), ParameterType::Float);
    EXPECT_EQ(parameter_type_from_name("pointer"), ParameterType::Pointer);
    EXPECT_EQ(parameter_type_from_name("object"), ParameterType::Object);
    EXPECT_EQ(parameter_type_from_name("valueinfo"), ParameterType::ValueInfo);
    EXPECT_EQ(parameter_type_from_name("vector"), ParameterType::Vector);
    // A name that differs in case, or an empty one, is not an error: it falls back to String.
    EXPECT_EQ(parameter_type_from_name("Int"), ParameterType::String);
    EXPECT_EQ(parameter_type_from_name(""), ParameterType::String);
    // Takes the codes 0 to 9 to their names and back. A type with a higher code needs a larger
    // bound here to be covered.
    for (int code = 0; code < 10; ++code) {
        auto type = static_cast<ParameterType>(code);
        EXPECT_EQ(parameter_type_from_name(parameter_type_name(type)), type);
    }
}

// A text received from the wire converted to each type, read back through every getter.
TEST(Parameter, ReceivedTextsConvertAndReadBack) {
    // A row holds the wire type, the received text and what the getters must return. A boolean's
    // number comes from its text: "yes" becomes true, its text is then "true", and that has no
    // leading digits, so as_int gives 0. The float 2.5 has the text "2.500000" and reads as the
    // int 2. The type "Int" is unknown, so its row behaves as a string.
    struct Case {
        const char* type;
        const char* text;
        std::int32_t as_int;
        std::int64_t as_bigint;
        bool as_boolean;
        double as_double;
        const char* as_string;
    } const cases[] = {
        {"int", "-5", -5, -5, true, -5.0, "-5"},
        {"int", "abc", 0, 0, false, 0.0, "0"},
        {"bigint", "5000000000", 2147483647, 2147483647, true, 2147483647.0, "2147483647"},
        {"time", "1700000000", 1700000000, 1700000000, true, 1700000000.0, "1700000000"},
        {"boolean", "true", 0, 0, true, 0.0, "true"},
        {"boolean", "1", 0, 0, true, 0.0, "true"},
        {"boolean", "yes", 0, 0, true, 0.0, "true"},
        {"boolean", "false", 0, 0, false, 0.0, "false"},
        {"boolean", "0", 0, 0, false, 0.0, "false"},
        {"boolean", "", 0, 0, false, 0.0, "false"},
        {"float", "2.5", 2, 2, true, 2.5, "2.500000"},
        {"pointer", "1234", 0, 0, false, 0.0, ""},
        {"string", "42abc", 42, 42, true, 42.0, "42abc"},
        {"Int", "17", 17, 17, true, 17.0, "17"},
        {"object", "17", 0, 0, false, 0.0, ""},
    };
    for (const auto& c : cases) {
        cgcParameter p("X", c.text);
        // The parameter starts as a string; set_type then converts the text it holds.
        p.set_type(parameter_type_from_name(c.type));
        SCOPED_TRACE(std::string(c.type) + " '" + c.text + "'");
        EXPECT_EQ(p.as_int(), c.as_int);
        EXPECT_EQ(p.as_bigint(), c.as_bigint);
        EXPECT_EQ(p.as_boolean(), c.as_boolean);
        EXPECT_DOUBLE_EQ(p.as_double(), c.as_double);
        EXPECT_EQ(p.as_string(), c.as_string);
    }
}

// Refilling a parameter that held something else gives what a fresh one gives.
TEST(Parameter, AssignMatchesConstructionThenSetType) {
    const char* texts[] = {"-5", "abc", "5000000000", "2.5", "true", "0", "", "42abc"};
    // The starting values differ in type and in text length, so that anything assign leaves behind
    // from the old content shows up in a getter.
    const cgcParameter before[] = {cgcParameter("Old", "a much longer text than any here, kept"),
                                   cgcParameter("Old", 7), cgcParameter::floating("Old", 1.5),
                                   cgcParameter::boolean("Old", true)};
    // The bound is the last enumerator, so types placed after Vector would not be tried.
    for (int code = 0; code <= static_cast<int>(ParameterType::Vector); ++code) {
        const auto type = static_cast<ParameterType>(code);
        for (const char* text : texts) {
            for (const cgcParameter& old : before) {
                SCOPED_TRACE(std::string(parameter_type_name(type)) + " '" + text + "' over " +
                             old.to_text());
                // The reference takes the two-step way, a string first and then a conversion;
                // assign must reach the same state in one step.
                cgcParameter expected("Name", text);
                expected.set_type(type);
                // Works on a copy, because the starting value is used again for the next text and
                // type.
                cgcParameter p = old;
                p.assign("Name", text, type);
                EXPECT_EQ(p.name(), "Name");
                EXPECT_EQ(p.type(), type);
                EXPECT_EQ(p.to_text(), expected.to_text());
                EXPECT_EQ(p.as_int(), expected.as_int());
                EXPECT_EQ(p.as_bigint(), expected.as_bigint());
                EXPECT_EQ(p.as_boolean(), expected.as_boolean());
                EXPECT_DOUBLE_EQ(p.as_double(), expected.as_double());
                EXPECT_EQ(p.as_string(), expected.as_string());
            }
        }
    }
}

TEST(Parameter, BigintKeepsItsValueButIsReadThroughItsText) {
    // A bigint built locally keeps 64 bits; reading it as a bigint goes through the
    // 32-bit conversion of its text, as only "time" is read directly.
    auto big = cgcParameter::bigint("b", 5000000000LL);
    EXPECT_EQ(big.as_bigint(), 2147483647);
    auto t = cgcParameter::time("t", 5000000000LL);
    EXPECT_EQ(t.as_bigint(), 5000000000LL);
    // The 32-bit getter clamps a time as well; the full 5000000000 comes back only through
    // as_bigint.
    EXPECT_EQ(t.as_int(), 2147483647);
}

// A name sorts before a longer one that it begins, so A (0x41) comes before AB, then B (0x42), a
// (0x61) and the name starting with 0xC3. If bytes were compared as signed chars, 0xC3 would be
// negative and sort first.
TEST(ParameterMap, OrdersByUnsignedBytesAndKeepsInsertionOrderForEqualNames) {
    cgcParameterMap map;
    map.add(cgcParameter("B", 1));
    map.add(cgcParameter("A", 1));
    map.add(cgcParameter("A", 2));
    map.add(cgcParameter("AB", 3));
    map.add(cgcParameter("\xC3\xA9", 4));  // high bytes sort after ASCII
    map.add(cgcParameter("a", 5));
    std::vector<std::pair<std::string, int>> order;
    for (const auto& p : map.items()) order.emplace_back(p.name(), p.as_int());
    const std::vector<std::pair<std::string, int>> expected = {{"A", 1}, {"A", 2}, {"AB", 3},
                                                               {"B", 1}, {"a", 5}, {"\xC3\xA9", 4}};
    EXPECT_EQ(order, expected);
    ASSERT_TRUE(map.find_first("A"));
    // Of two equal names, lookups return the one added first; a map that put new entries in front
    // would give 2.
    EXPECT_EQ(map.find_first("A")->as_int(), 1);
    EXPECT_EQ(map.get_int("A"), 1);
    EXPECT_EQ(map.count(), 6u);
}

TEST(ParameterMap, AddAllMatchesSingleAdds) {
    cgcParameterMap one_by_one, in_bulk;
    const std::vector<cgcParameter> first = {cgcParameter("B", 1), cgcParameter("A", 2)};
    const std::vector<cgcParameter> second = {cgcParameter("A", 3), cgcParameter("C", 4),
                                              cgcParameter("B", 5), cgcParameter("A", 6)};
    for (const auto& p : first) one_by_one.add(p);
    for (const auto& p : second) one_by_one.add(p);
    in_bulk.add_all(first);
    // The second batch has to merge into entries already there. Its A values 3 and 6 go behind the
    // earlier 2, in batch order, although C and B stand between them in the input.
    in_bulk.add_all(second);
    // Reduces a map to its names and int values in order, which is what the comparison is about.
    auto values = [](const cgcParameterMap& map) {
        std::vector<std::pair<std::string, int>> v;
        for (const auto& p : map.items()) v.emplace_back(p.name(), p.as_int());
        return v;
    };
    EXPECT_EQ(values(in_bulk), values(one_by_one));
    const std::vector<std::pair<std::string, int>> expected = {{"A", 2}, {"A", 3}, {"A", 6},
                                                               {"B", 1}, {"B", 5}, {"C", 4}};
    EXPECT_EQ(values(in_bulk), expected);
}

TEST(ParameterMap, AbsentNamesReadAsZeroValues) {
    cgcParameterMap map;
    map.add(cgcParameter("Present", 3));
    // find_first is the way to tell an absent name from one that holds zero; the typed getters
    // below answer the same for both.
    EXPECT_FALSE(map.find_first("Absent"));
    EXPECT_EQ(map.get_int("Absent"), 0);
    EXPECT_EQ(map.get_bigint("Absent"), 0);
    EXPECT_FALSE(map.get_boolean("Absent"));
    EXPECT_DOUBLE_EQ(map.get_double("Absent"), 0.0);
    EXPECT_EQ(map.get_string("Absent"), "");
    EXPECT_EQ(map.get_string("present"), "");  // names are case-sensitive
    map.clear();
    EXPECT_EQ(map.count(), 0u);
}

}  // namespace
}  // namespace kemo
