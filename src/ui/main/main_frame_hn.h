#pragma once
// The main window of accounts of 长沙: one list for the live stream and search results,
// its own counter and city labels and the "citylist" tree (MainFrameProfile says how).
#include "ui/main/main_frame.h"

namespace kemo {

class MainFrameHN : public MainFrame {
    Q_OBJECT
  public:
    explicit MainFrameHN(WindowContext& context, QWidget* parent = nullptr)
        : MainFrame(context, parent, MainFrameProfile::alternate_layout()) {}
};

}  // namespace kemo
