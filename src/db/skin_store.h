#pragma once
// The look of each skin package last applied (skin_tab): its panel transparencies and
// colour, one row per skin number, so the main window can put the panels right at
// start-up before the package itself has been opened again. Which skin an account
// chose is kept with the account (AccountStore).
//
// Errors are CppSQLite3Exception; the main window ignores them (a skin that cannot be
// remembered is applied all the same).

#include <cstdint>
#include <optional>

#include "db/cppsqlite3_db.h"

namespace kemo {

struct SkinLook {
    int skin = 0;             // package number ("%d.KemoSkin")
    int mainfade = 255;       // opacity of the main window, 0-255
    int leftfade = 255;       // opacity of the left panel
    int rightfade = 255;      // opacity of the right panel
    std::uint32_t color = 0;  // ARGB colour blended with the panels

    bool operator==(const SkinLook&) const = default;
};

class SkinStore {
  public:
    explicit SkinStore(CppSQLite3DB& db) : db_(db) {}

    // Keeps `look` as the one row of its skin number.
    void remember(const SkinLook& look);
    // The look last remembered for `skin`.
    std::optional<SkinLook> look_of(int skin) const;

  private:
    CppSQLite3DB& db_;
};

}  // namespace kemo
