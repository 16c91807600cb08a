#pragma once
// The skin the user picked, kept between runs as the Setting2_tbl row 'SkinNumber'
// (the package number as text; 0 is the built-in skin).
//
// Errors are CppSQLite3Exception.

#include <optional>
#include <string_view>

#include "db/cppsqlite3_db.h"

namespace kemo {

inline constexpr std::string_view kSkinChoiceSetting = "SkinNumber";

class SkinChoice {
  public:
    explicit SkinChoice(CppSQLite3DB& db) : db_(db) {}

    // The stored number; nothing without a row or when it is not a number of 0 or more.
    std::optional<int> stored() const;
    // Replaces the row.
    void store(int number);

  private:
    CppSQLite3DB& db_;
};

}  // namespace kemo
