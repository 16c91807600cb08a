#pragma once
// "更换皮肤": a small window with a preview of each installed skin (the built-in one
// first); a click on one chooses it and closes the window.

#include <QDialog>
#include <filesystem>
#include <functional>
#include <vector>

#include "ui/framework/control_routes.h"

class QAbstractButton;

namespace kemo {

struct SkinChoiceEntry {
    int number = 0;
    QString caption;
    QString description;
    QImage preview;
};

// The skins in `folder` that can be read ("%d.KemoSkin", in number order, at most
// `limit`), after the built-in skin 0; previews of `preview_size`.
std::vector<SkinChoiceEntry> installed_skins(const std::filesystem::path& folder,
                                             QSize preview_size, int limit = 24);

class SkinPickerDialog : public QDialog {
    Q_OBJECT
  public:
    // `chosen` is called with the number clicked; `current` is shown as chosen.
    SkinPickerDialog(const std::filesystem::path& folder, int current,
                     std::function<void(int)> chosen, QWidget* parent = nullptr);

    QWidget* control(const QString& name) const;
    const ControlRoutes& controls() const { return controls_; }
    // The buttons of the skins, in order ("skinopt%d" with the skin's number).
    const std::vector<QAbstractButton*>& choices() const { return choices_; }

  private:
    QWidget* root_ = nullptr;
    ControlRoutes controls_;
    std::vector<QAbstractButton*> choices_;
};

}  // namespace kemo
