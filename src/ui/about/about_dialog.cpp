/*
 * Shows the About window from a skin layout: the constructor loads it, fills in the version and
 * binds the close button, and control finds widgets in the loaded tree.
 */
#include "ui/about/about_dialog.h"

#include <QVBoxLayout>

#include "ui/about/program_version.h"
#include "ui/framework/skin_loader.h"
#include "ui/widgets/rich_label.h"

namespace kemo {

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowTitle(QStringLiteral("关于我们"));
    root_ = load_layout(QStringLiteral("aboutdialog.xml"), this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    // If no layout was loaded the window stays empty.
    if (root_ != nullptr) box->addWidget(root_);
    if (auto* version = find_control<CRichLabel>(root_, QStringLiteral("txtversion"))) {
        // Only %1 is replaced; the markup in braces is passed on to the label.
        version->setText(
            QStringLiteral("{f 微软雅黑 12}版本 %1{/f}").arg(QLatin1String(kVersionName)));
    }
    controls_.on(QStringLiteral("closebtn"), [this] { close(); });
    controls_.connect_buttons(root_, this);
}

QWidget* AboutDialog::control(const QString& name) const { return find_control(root_, name); }

}  // namespace kemo
