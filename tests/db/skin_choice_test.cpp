/*
 * Checks that the chosen skin number lives in a single settings row, that 0 is a real choice
 * distinct from none, and that empty, signed, padded or mixed text reads as none.
 */
#include "db/skin_choice.h"

#include <gtest/gtest.h>

#include "store_test_support.h"

namespace kemo {
namespace {

class SkinChoiceTest : public test::StoreTest {
  protected:
    SkinChoice choice_{db_};
};

TEST_F(SkinChoiceTest, KeepsOneRowWithTheLastNumber) {
    EXPECT_FALSE(choice_.stored().has_value());
    choice_.store(3);
    EXPECT_EQ(choice_.stored(), 3);
    choice_.store(0);
    EXPECT_EQ(choice_.stored(), 0);
    EXPECT_EQ(db_.exec_scalar("select count(*) from Setting2_tbl where setname='SkinNumber'"), 1);
}

TEST_F(SkinChoiceTest, ValuesThatAreNotNumbersReadAsNone) {
    for (const char* value : {"", "x", "3x", "-2", " 3"}) {
        // Written straight to the table, since store() takes a number and could not write texts
        // such as 3x.
        db_.exec_dml("delete from Setting2_tbl where setname='SkinNumber'");
        db_.exec_dml("insert into Setting2_tbl(setname,setvalue) values ('SkinNumber',?)",
                     {std::string_view(value)});
        EXPECT_FALSE(choice_.stored().has_value()) << value;
    }
}

}  // namespace
}  // namespace kemo
