#pragma once
// The main window of accounts of 长沙: one list for the live stream and search results,
// its own counter and city labels and the "citylist" tree.
#include "ui/main_frame.h"

namespace kemo {

class MainFrameHN : public MainFrame {
    Q_OBJECT
  public:
    MainFrameHN(IClient& client, CppSQLite3DB& db, QWidget* parent = nullptr)
        : MainFrame(client, db, parent, Alternate{}) {}
};

}  // namespace kemo
