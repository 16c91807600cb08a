#pragma once
// Makes the program's own controls visible to screen readers and desktop automation
// (AT-SPI): installs the accessible-interface factory for CRichLabel, CMessageListUI, the
// skins' push buttons, the tab strip and the main window. Call once a QApplication exists; later
// calls do nothing.

namespace kemo {

void install_accessibility();

}  // namespace kemo
