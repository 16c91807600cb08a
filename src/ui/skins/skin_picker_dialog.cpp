/*
 * Lists the skins that can be read from a folder and offers them as a grid of preview buttons.
 * installed_skins() collects the package numbers from the file names, sorts them, then reads and
 * decodes each package into an entry with a scaled preview. The dialog makes one checkable button
 * per entry, and a click hands the skin's number to the callback given by the caller. The dialog
 * itself applies nothing.
 */
#include "ui/skins/skin_picker_dialog.h"

#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <string>
#include <system_error>

#include "ui/framework/plain_tooltip.h"
#include "ui/framework/skin_loader.h"
#include "ui/skins/skin_picture_loader.h"
#include "ui/widgets/rich_text.h"
#include "web/skin_package.h"

namespace kemo {
namespace {

// 16 by 9; a picture of other proportions is stretched to fit, since scaled_preview() ignores the
// aspect ratio.
constexpr QSize kPreviewSize(176, 99);
constexpr int kColumns = 3;

// The number of a file named "%d.KemoSkin", or -1.
int package_number(const std::string& file_name) {
    const std::string suffix = ".KemoSkin";
    // The "<=" also turns away a bare ".KemoSkin", which has no number in front.
    if (file_name.size() <= suffix.size() ||
        file_name.compare(file_name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return -1;
    const char* first = file_name.data();
    const char* last = first + file_name.size() - suffix.size();
    int number = -1;
    const auto [end, error] = std::from_chars(first, last, number);
    // The digits must reach right up to the suffix: "12.KemoSkin" gives 12, while "12a.KemoSkin"
    // stops at the "a" and gives -1. Zero is refused because that number belongs to the built-in
    // skin.
    return error == std::errc() && end == last && number > 0 ? number : -1;
}

QImage scaled_preview(const QImage& picture, QSize size) {
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

std::vector<SkinChoiceEntry> installed_skins(const std::filesystem::path& folder,
                                             QSize preview_size, int limit) {
    std::vector<SkinChoiceEntry> entries;
    // Added without looking at the folder, so the list holds at least this entry even when the
    // folder is missing.
    entries.push_back({0, QStringLiteral("默认"), QStringLiteral("程序自带的蓝色皮肤"),
                       scaled_preview(skin_picture(skin_picture_name(0)).toImage(), preview_size)});
    std::vector<int> numbers;
    std::error_code error;
    // The error-code forms end the loop on a missing or unreadable folder instead of throwing.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const int number = package_number(it->path().filename().string());
        if (number > 0) numbers.push_back(number);
    }
    // A directory is listed in no particular order; sorting the numbers rather than the names puts
    // 2 before 10.
    std::sort(numbers.begin(), numbers.end());
    for (int number : numbers) {
        // The built-in entry is in the count, hence ">": with a limit of 24 the loop stops once 25
        // entries are held. Packages skipped as unreadable use up no place.
        if (int(entries.size()) > limit) break;
        std::optional<SkinPackage> package = read_skin_package(folder, number);
        if (!package) continue;
        const QImage picture = decode_skin_picture(package->picture);
        if (picture.isNull()) continue;
        const QString caption = package->config.text.empty()
                                    ? QStringLiteral("皮肤 %1").arg(number)
                                    : QString::fromStdString(package->config.text);
        entries.push_back({number, caption, QString::fromStdString(package->config.desc),
                           scaled_preview(picture, preview_size)});
    }
    return entries;
}

SkinPickerDialog::SkinPickerDialog(const std::filesystem::path& folder, int current,
                                   std::function<void(int)> chosen, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("SkinPickerDialog"));
    setWindowTitle(QStringLiteral("更换皮肤"));
    root_ = load_layout(QStringLiteral("skinpicker_dialog.xml"), this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (root_ != nullptr) box->addWidget(root_);
    QWidget* list = find_control(root_, QStringLiteral("skinlist"));
    auto* grid = list != nullptr ? new QGridLayout(list) : nullptr;
    if (grid != nullptr) {
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(10);
    }
    int index = 0;
    for (const SkinChoiceEntry& entry : installed_skins(folder, kPreviewSize)) {
        auto* button = new QToolButton(list);
        button->setObjectName(QStringLiteral("skinopt%1").arg(entry.number));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(QPixmap::fromImage(entry.preview));
        button->setIconSize(kPreviewSize);
        button->setText(entry.caption);
        button->setToolTip(plain_tooltip(entry.description));
        button->setAccessibleName(entry.caption);
        button->setCheckable(true);
        // A negative current number marks the built-in skin as chosen.
        button->setChecked(entry.number == current || (current < 0 && entry.number == 0));
        button->setCursor(Qt::PointingHandCursor);
        // Copied out because entry refers into a temporary list that is gone by the time a button
        // is clicked.
        const int number = entry.number;
        connect(button, &QToolButton::clicked, this, [this, number, chosen] {
            if (chosen) chosen(number);
            close();
        });
        // Fills row by row: with three columns, index 4 lands in row 1, column 1.
        if (grid != nullptr) grid->addWidget(button, index / kColumns, index % kColumns);
        choices_.push_back(button);
        ++index;
    }
    controls_.on(QStringLiteral("closebtn"), [this] { close(); });
    controls_.connect_buttons(root_, this);
}

QWidget* SkinPickerDialog::control(const QString& name) const { return find_control(root_, name); }

}  // namespace kemo
