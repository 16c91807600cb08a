/*
 * Checks that the last look of each skin is stored under its number, so a new look replaces the
 * old one without touching other skins.
 */
#include "db/skin_store.h"

#include <gtest/gtest.h>

#include "store_test_support.h"

namespace kemo {
namespace {

class SkinStoreTest : public test::StoreTest {
  protected:
    SkinStore store_{db_};
};

TEST_F(SkinStoreTest, EachSkinKeepsItsLastLook) {
    EXPECT_FALSE(store_.look_of(3).has_value());
    const SkinLook three{3, 230, 180, 200, 0xFF123456u};
    const SkinLook four{4, 255, 0, 128, 0x00FFFFFFu};
    store_.remember(three);
    store_.remember(four);
    EXPECT_EQ(store_.look_of(3), three);
    EXPECT_EQ(store_.look_of(4), four);
    const SkinLook three_again{3, 100, 100, 100, 0x80000000u};
    store_.remember(three_again);
    EXPECT_EQ(store_.look_of(3), three_again);
    // Three calls to remember() leave two rows: the second look of skin 3 replaced its first.
    EXPECT_EQ(count("skin_tab"), 2);
    EXPECT_FALSE(store_.look_of(5).has_value());
}

}  // namespace
}  // namespace kemo
