/*
 * Checks how DisplaySettings maps to the one row of Setting_tbl. Each test starts on a new file
 * from open_local_database, which already holds a row of defaults. store_colors and store_fonts
 * change that row but do not create it, read returns nullopt when it is gone, and read_or then
 * hands back the fallback its caller passed in.
 */
#include "db/display_settings.h"

#include <gtest/gtest.h>

#include "db/local_database.h"
#include "db_test_support.h"

namespace kemo {
namespace {

class DisplaySettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running on a database that did not
        // open.
        ASSERT_TRUE(
            open_local_database(db_, folder_ / "KemoConfig.db", DeploymentSettings{}).opened);
    }
    // Members are destroyed in reverse order, so db_ goes before the folder that holds its file.
    test::TempFolder folder_;
    CppSQLite3DB db_;
};

TEST_F(DisplaySettingsTest, NewFileReadsTheDefaults) {
    const auto s = DisplaySettings::read(db_);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->msgcolor, 0x000000);
    EXPECT_EQ(s->kwcolor, 0xFF0000);
    EXPECT_EQ(s->telcolor, 0x800000);
    EXPECT_EQ(s->frontcolor, 0x008080);
    EXPECT_EQ(s->tailcolor, 0x808080);
    EXPECT_EQ(s->font, "微软雅黑");
    EXPECT_EQ(s->fontsize, 26);
    EXPECT_EQ(s->detailmsgfont, "微软雅黑");
    EXPECT_EQ(s->detailmsgsize, 20);
    EXPECT_EQ(s->detailmsgcolor, 0x0000FF);
    EXPECT_EQ(s->detailtelfont, "微软雅黑");
    EXPECT_EQ(s->detailtelsize, 20);
    EXPECT_EQ(s->detailtelcolor, 0xFF0000);
    EXPECT_EQ(s->backcolor, 0xFFFFFF);
    EXPECT_EQ(s->backcolor2, 0xFFFFFF);
    // The literals above fix the stored values; this line ties the member defaults of the struct
    // to the same ones.
    EXPECT_EQ(*s, DisplaySettings{});
}

TEST_F(DisplaySettingsTest, StoresColoursWithoutAlphaAndFontsAsGiven) {
    DisplaySettings s;
    // 0xFF123456 does not fit a positive int, hence the unsigned literal and the cast. The top
    // byte is dropped on storing, so 0x123456 comes back.
    s.msgcolor = static_cast<int>(0xFF123456u);
    s.kwcolor = 0x00ABCDEF;
    s.backcolor2 = static_cast<int>(0x80FEDCBAu);
    s.font = "宋体";
    s.fontsize = 28;
    // Both kinds of quote must survive; a statement built by joining the text in would break on
    // the apostrophe.
    s.detailmsgfont = "It's \"Font\"";
    s.detailmsgsize = 40;
    s.detailtelfont = "黑体";
    s.detailtelsize = 16;
    DisplaySettings::store_colors(db_, s);
    DisplaySettings::store_fonts(db_, s);

    const auto read = DisplaySettings::read(db_);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->msgcolor, 0x123456);
    EXPECT_EQ(read->kwcolor, 0xABCDEF);
    EXPECT_EQ(read->backcolor2, 0xFEDCBA);
    EXPECT_EQ(read->font, "宋体");
    EXPECT_EQ(read->fontsize, 28);
    EXPECT_EQ(read->detailmsgfont, "It's \"Font\"");
    EXPECT_EQ(read->detailmsgsize, 40);
    EXPECT_EQ(read->detailtelfont, "黑体");
    EXPECT_EQ(read->detailtelsize, 16);
    // Both store calls changed the existing row, so there is still exactly one.
    EXPECT_EQ(db_.exec_scalar("select count(*) from Setting_tbl"), 1);
}

// The defaults do not stand in for a NULL column: kwcolor reads 0 here, not its default 0xFF0000.
// Columns that were not set to NULL keep their stored value.
TEST_F(DisplaySettingsTest, NullsReadAsZeroAndEmpty) {
    db_.exec_dml("update Setting_tbl set kwcolor = NULL, font = NULL, detailtelsize = NULL");
    const auto s = DisplaySettings::read(db_);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->kwcolor, 0);
    EXPECT_EQ(s->font, "");
    EXPECT_EQ(s->detailtelsize, 0);
    EXPECT_EQ(s->telcolor, 0x800000);
}

// The two store calls find no row to change; they neither throw nor insert one, so the second read
// is empty as well.
TEST_F(DisplaySettingsTest, WithoutARowNothingIsReadOrStored) {
    db_.exec_dml("delete from Setting_tbl");
    EXPECT_FALSE(DisplaySettings::read(db_).has_value());
    DisplaySettings::store_colors(db_, DisplaySettings{});
    DisplaySettings::store_fonts(db_, DisplaySettings{});
    EXPECT_FALSE(DisplaySettings::read(db_).has_value());
}

TEST_F(DisplaySettingsTest, NewFileRowAndWindowFallbacksComeFromTheDefaults) {
    namespace d = display_defaults;
    const auto stored = DisplaySettings::read(db_);
    ASSERT_TRUE(stored.has_value());
    // The new file's row is the shared defaults, one by one.
    const std::pair<int, int> numbers[] = {
        {stored->msgcolor, d::kListTextColor},
        {stored->kwcolor, d::kListKeywordColor},
        {stored->telcolor, d::kListTelColor},
        {stored->frontcolor, d::kListFrontColor},
        {stored->tailcolor, d::kListTailColor},
        {stored->fontsize, d::kListFontSizeStored},
        {stored->detailmsgsize, d::kDetailMessageFontSize},
        {stored->detailmsgcolor, d::kDetailMessageColor},
        {stored->detailtelsize, d::kDetailTelFontSize},
        {stored->detailtelcolor, d::kDetailTelColor},
        {stored->backcolor, d::kListPanelColor},
        {stored->backcolor2, d::kListEvenRowColor},
    };
    // A failure here shows the two numbers but not which setting they belong to; the pairs follow
    // the order of the list above.
    for (const auto& [value, expected] : numbers) EXPECT_EQ(value, expected);
    EXPECT_EQ(stored->font, d::kListFontFace);
    EXPECT_EQ(stored->detailmsgfont, d::kDetailMessageFontFace);
    EXPECT_EQ(stored->detailtelfont, d::kDetailTelFontFace);

    // With a row every reader sees the row; without one each sees its own fallback.
    DisplaySettings changed;
    changed.fontsize = 40;
    DisplaySettings::store_fonts(db_, changed);
    // The stored 40 wins over the fallback, which is used only when the row is missing.
    EXPECT_EQ(DisplaySettings::read_or(db_, DisplaySettings::main_window_defaults()).fontsize, 40);
    db_.exec_dml("delete from Setting_tbl");
    const DisplaySettings main_window =
        DisplaySettings::read_or(db_, DisplaySettings::main_window_defaults());
    EXPECT_EQ(main_window.fontsize, d::kListFontSizeWithoutRow);
    EXPECT_EQ(main_window.font, d::kListFontFace);
    EXPECT_EQ(main_window.kwcolor, d::kListKeywordColor);
    // The same missing row gives a different reader its own fallback, unchanged.
    EXPECT_EQ(DisplaySettings::read_or(db_, DisplaySettings{}), DisplaySettings{});
    // Keeps the check of main_window.fontsize meaningful: if both constants were equal, it would
    // pass even with the stored size as the fallback.
    EXPECT_NE(d::kListFontSizeWithoutRow, d::kListFontSizeStored);
}

}  // namespace
}  // namespace kemo
