/*
 * Checks how an InformationRecord is filled from a response, how its shown fields change once it
 * is marked traded or deleted, and how a send time is reduced to the time of day. Filled records
 * are compared whole with ==, so a value that is lost or wrongly kept shows up as a difference.
 * The time cases run through both the string function and the one that changes a record, which
 * must agree.
 */
#include "info/information_record.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "../clientcomm/map_response.h"

namespace kemo {
namespace {

using test::MapResponse;

TEST(InformationRecord, FillsEveryFieldFromAResponse) {
    MapResponse response;
    response.ints = {{"ID", 11},     {"LineNum", 2},  {"TypeID", 3},
                     {"UserID", -4}, {"CityID", 571}, {"GlobalID", 2147483647}};
    response.texts = {
        {"FromCity", "杭州"}, {"ToCity", "上海,南京"}, {"Message", "有车 'x'"},
        {"Phone", "0571-1"},  {"State", "正常"},       {"SendTime", "2026-12-12 10:00"},
        {"Ico", "[]"},        {"Loc", "1,2"},          {"Ext", "{}"}};
    InformationRecord r;
    r.fill_from_response(response);
    const InformationRecord expected{11,         2,          3,      -4,
                                     571,        2147483647, "杭州", "上海,南京",
                                     "有车 'x'", "0571-1",   "正常", "2026-12-12 10:00",
                                     "[]",       "1,2",      "{}"};
    EXPECT_EQ(r, expected);
}

TEST(InformationRecord, MissingParametersLeaveDefaults) {
    InformationRecord r;
    // ID and Ext are set here but absent from the response, so they must return to their defaults.
    r.ID = 5;
    r.Message = "old";
    r.Ext = "{}";
    MapResponse response;
    response.texts = {{"Message", "new"}};
    r.fill_from_response(response);
    InformationRecord expected;
    expected.Message = "new";
    EXPECT_EQ(r, expected);
}

TEST(InformationRecord, TradedAndDeletedChangeWhatRowsShow) {
    InformationRecord r;
    r.Message = "有车";
    r.Phone = "138";
    r.State = "正常";
    r.mark_traded();
    EXPECT_EQ(r.State, "已成交");
    EXPECT_EQ(r.Message, "[已成交]有车");
    EXPECT_EQ(r.Phone, "138");
    // The record is already traded: deletion replaces the marked message and also clears the
    // phone, which trading kept.
    r.mark_deleted();
    EXPECT_EQ(r.State, "已删除");
    EXPECT_EQ(r.Message, "此信息已删除");
    EXPECT_EQ(r.Phone, "");
}

struct SendTimeCase {
    std::string in, out;
};

class AppendedSendTimeTest : public testing::TestWithParam<SendTimeCase> {};

TEST_P(AppendedSendTimeTest, KeepsTheTimeOfDay) {
    EXPECT_EQ(appended_send_time(GetParam().in), GetParam().out);
    InformationRecord r;
    r.SendTime = GetParam().in;
    keep_time_of_day(r);
    EXPECT_EQ(r.SendTime, GetParam().out);
}

// The text after the first blank is kept, so "a b c" gives "b c" and "12-12 " gives nothing. A
// blank at the very start does not count: " 10:00" stays whole.
INSTANTIATE_TEST_SUITE_P(Times, AppendedSendTimeTest,
                         testing::Values(SendTimeCase{"2026-12-12 10:00:05", "10:00:05"},
                                         SendTimeCase{" 10:00", " 10:00"},
                                         SendTimeCase{"10:00", "10:00"}, SendTimeCase{"", ""},
                                         SendTimeCase{"a b c", "b c"}, SendTimeCase{"12-12 ", ""}));

}  // namespace
}  // namespace kemo
