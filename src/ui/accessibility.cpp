#include "ui/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPushButton>
#include <QTabBar>

#include "ui/framework/push_button_accessible.h"
#include "ui/list/message_list.h"
#include "ui/list/message_list_accessible.h"
#include "ui/main/main_frame.h"
#include "ui/main/tab_strip_accessible.h"
#include "ui/popup/popup_dialog.h"
#include "ui/widgets/rich_label.h"
#include "ui/widgets/rich_label_accessible.h"

namespace kemo {

namespace {

// Asked for every class of an object's class chain, most derived first. Factories
// installed later are asked first, so this one comes before Qt's own for QPushButton.
QAccessibleInterface* make_interface(const QString& class_name, QObject* object) {
    if (class_name == QLatin1String(CRichLabel::staticMetaObject.className())) {
        return new RichLabelAccessible(static_cast<CRichLabel*>(object));
    }
    if (class_name == QLatin1String(CMessageListUI::staticMetaObject.className())) {
        return new MessageListAccessible(static_cast<CMessageListUI*>(object));
    }
    if (class_name == QLatin1String(MainFrame::staticMetaObject.className())) {
        // A top-level window of its own (Qt takes a plain QWidget for a client area).
        return new QAccessibleWidget(static_cast<MainFrame*>(object), QAccessible::Window);
    }
    if (class_name == QLatin1String(PopupDialog::staticMetaObject.className())) {
        // A notice that appears by itself, named by its title "通知".
        return new QAccessibleWidget(static_cast<PopupDialog*>(object), QAccessible::Window);
    }
    if (class_name == QLatin1String(QTabBar::staticMetaObject.className())) {
        // Tabs named by their items' titles, with their close actions.
        return new TabStripAccessible(static_cast<QTabBar*>(object));
    }
    if (class_name == QLatin1String(QPushButton::staticMetaObject.className())) {
        return new PushButtonAccessible(static_cast<QPushButton*>(object));
    }
    return nullptr;
}

}  // namespace

void install_accessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(make_interface);
        return true;
    }();
    (void)installed;
}

}  // namespace kemo
