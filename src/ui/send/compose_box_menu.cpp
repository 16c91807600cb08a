#include "ui/send/compose_box_menu.h"

#include <QMenu>
#include <QPlainTextEdit>

namespace kemo {

bool ComposeBoxMenu::offered_for(const std::string& reference_city) {
    return reference_city != "青岛" && reference_city != "徐州";
}

ComposeBoxMenu::ComposeBoxMenu(QPlainTextEdit* box, const std::string& reference_city)
    : QObject(box), box_(box), offered_(offered_for(reference_city)) {
    // Custom in every case: where the menu is not offered, the box's own menu must not
    // appear either.
    box_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(box_, &QWidget::customContextMenuRequested, this, &ComposeBoxMenu::show_at);
}

std::unique_ptr<QMenu> ComposeBoxMenu::make_menu(QPlainTextEdit* box) {
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("RichEditMenu"));
    const bool selected = box->textCursor().hasSelection();
    const bool writable = !box->isReadOnly();
    auto item = [&](const char* name, const QString& caption, bool enabled, auto action) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(enabled);
        QObject::connect(a, &QAction::triggered, box, action);
    };
    item("Menu_Cut", QStringLiteral("剪切"), selected && writable, [box] { box->cut(); });
    item("Menu_Copy", QStringLiteral("复制"), selected, [box] { box->copy(); });
    item("Menu_Paste", QStringLiteral("粘贴"), writable && box->canPaste(),
         [box] { box->paste(); });
    menu->addSeparator();
    item("Menu_SelAll", QStringLiteral("全选"), true, [box] { box->selectAll(); });
    return menu;
}

void ComposeBoxMenu::show_at(const QPoint& viewport_pos) {
    if (!offered_ || !box_->isEnabled()) return;
    // Owned by the box and shown without a nested event loop: a window closed while its
    // menu is open takes the menu with it.
    QMenu* menu = make_menu(box_).release();
    menu->setParent(box_, menu->windowFlags());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(box_->viewport()->mapToGlobal(viewport_pos));
}

}  // namespace kemo
