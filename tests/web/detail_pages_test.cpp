// The rating answer, its star pictures, and the addresses of the rating and reservation
// pages.

#include "web/detail_pages.h"

#include <gtest/gtest.h>

#include <string>

namespace kemo {
namespace {

std::string stars(int full, int half, int empty) {
    std::string s;
    for (int i = 0; i < full; ++i) s += "{i star.png 3 1}";
    for (int i = 0; i < half; ++i) s += "{i star.png 3 2}";
    for (int i = 0; i < empty; ++i) s += "{i star.png 3 0}";
    return s;
}

TEST(RatingMarkup, WholeHalfAndEmptyStarsUpToFivePictures) {
    struct Case {
        double star;
        int full, half, empty;
    } const cases[] = {
        {3.5, 3, 1, 1},
        {5, 5, 0, 0},
        {0, 0, 0, 5},
        {7, 7, 0, 0},
        {0.5, 0, 1, 4},
        {4.2, 4, 1, 0},
        {5.5, 5, 1, 0},
        {1, 1, 0, 4},
        {-2, 0, 0, 5},
        {-0.5, 0, 0, 5},
        // An absurd value is cut to ten pictures.
        {1e9, kMaxRatingStars, 0, 0},
        {9.5, 9, 1, 0},
        {10.5, kMaxRatingStars, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rating_markup(c.star), stars(c.full, c.half, c.empty)) << c.star;
    }
    EXPECT_EQ(empty_rating_markup(), stars(0, 0, 5));
}

TEST(RatingAnswer, StarAndPhoneFromAJsonObject) {
    auto r = read_rating(R"({"star":3.5,"phone":"400-800-1007 "})");
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->star, 3.5);
    EXPECT_EQ(r->phone, "400-800-1007 ");
    r = read_rating(R"({"star":"4.5"})");
    ASSERT_TRUE(r);
    EXPECT_DOUBLE_EQ(r->star, 4.5);
    EXPECT_EQ(r->phone, "");
    r = read_rating(R"({"star":2,"phone":12})");  // a phone that is no text counts as none
    ASSERT_TRUE(r);
    EXPECT_EQ(r->phone, "");
}

TEST(RatingAnswer, AnythingButAnObjectWithAFiniteStarIsNoRating) {
    for (const char* body : {"", "<html>error</html>", "[1,2]", "3.5", R"({"star":"x"})",
                             R"({"phone":"123"})", R"({"star":1e999})", R"({"star":null})",
                             R"({"star":"nan"})", "{\"star\":3", R"({"star":[3]})"}) {
        EXPECT_FALSE(read_rating(body)) << body;
    }
}

TEST(DetailPages, AddressesOnTheConfiguredBackEnd) {
    EXPECT_EQ(rating_address("http://127.0.0.1:8888", 2001),
              "http://127.0.0.1:8888/UserTrust/trustProcess.aspx?uid=2001");
    EXPECT_EQ(rating_rules_address("http://h:1", -3), "http://h:1/UserTrust/trustDemo.aspx?uid=-3");
}

TEST(DetailPages, ReservationCarriesEveryValue) {
    ReservationValues v;
    v.type_id = 1;
    v.user_id = 2001;
    v.global_id = 77;
    v.mid = 12345;
    v.own_id = 1001;
    v.password_digest = "E99A18C428CB38D5F260853678922E03";
    v.randoms = {0x1, 0xABCD, 0xFFFF, 0x0};
    v.tick = 0x1234ABCD;
    EXPECT_EQ(reservation_address("http://b:8888", v),
              "http://b:8888/tms/BgManage/Defalut.aspx?type=3&uid=2001&gid=77&cid=12345&id=1001"
              "&pwd=E99A18C428CB38D5F260853678922E03&x=0001ABCDFFFF00001234ABCD");
    for (int type : {0, 2, 5}) {
        v.type_id = type;
        EXPECT_NE(reservation_address("http://b:8888", v).find("?type=4&"), std::string::npos);
    }
}

}  // namespace
}  // namespace kemo
