/*
 * Builds the dialog from a skin layout and sends the web view inside it to the rating rules
 * address of one user, worked out once in the constructor.
 */
#include "ui/detail/integrity_dialog.h"

#include <QVBoxLayout>

#include "platform/deployment_settings.h"
#include "ui/framework/skin_loader.h"
#include "ui/web/web_view.h"
#include "ui/window_context.h"
#include "web/detail_pages.h"

namespace kemo {

IntegrityDialog::IntegrityDialog(WindowContext& context, std::int32_t user_id, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("IntegrityDialog"));
    setWindowTitle(QStringLiteral("诚信评价规则"));
    root_ = load_layout(QStringLiteral("Integrity_dialog.xml"), this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (root_ != nullptr) box->addWidget(root_);
    resize(600, 480);
    // Declared before connect_buttons(), which wires only the names the table holds when it runs.
    controls_.on(QStringLiteral("closebtn"), [this] { close(); });
    controls_.connect_buttons(root_, this);
    // Kept even when the layout yields no web view, so page() still tells the intended address.
    page_ = QUrl(
        QString::fromStdString(rating_rules_address(context.deployment.web_side_base(), user_id)));
    if (CWebView* ie = view()) ie->set_home_page(page_);
}

QWidget* IntegrityDialog::control(const QString& name) const { return find_control(root_, name); }

CWebView* IntegrityDialog::view() const {
    return find_control<CWebView>(root_, QStringLiteral("ie"));
}

QSize IntegrityDialog::sizeHint() const { return QSize(600, 480).expandedTo(QDialog::sizeHint()); }

}  // namespace kemo
