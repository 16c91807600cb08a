#include "ui/widgets/rich_label_accessible.h"

#include "ui/framework/accessible_press.h"
#include "ui/widgets/rich_label.h"

namespace kemo {

RichLabelAccessible::RichLabelAccessible(CRichLabel* label)
    : QAccessibleWidget(label, QAccessible::StaticText) {}

CRichLabel* RichLabelAccessible::label() const { return static_cast<CRichLabel*>(widget()); }

// The kind may change after the interface was made (windows set it after loading).
QAccessible::Role RichLabelAccessible::role() const {
    switch (label()->kind()) {
        case CRichLabel::Kind::Button:
            return QAccessible::Button;
        case CRichLabel::Kind::CheckBox:
            return QAccessible::CheckBox;
        case CRichLabel::Kind::Label:
            break;
    }
    return QAccessible::StaticText;
}

QAccessible::State RichLabelAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    if (label()->kind() == CRichLabel::Kind::CheckBox) {
        state.checkable = true;
        state.checked = label()->is_checked();
    }
    return state;
}

bool RichLabelAccessible::shows_data() const {
    return label()->kind() == CRichLabel::Kind::Label && !label()->plain_text().trimmed().isEmpty();
}

// A static text reads what it shows (a notice, a telephone number, a count); the name the
// layout gave it says what that is and becomes its description. A button or check box is
// named by what it does, so a name from the layout wins there.
QString RichLabelAccessible::text(QAccessible::Text t) const {
    switch (t) {
        case QAccessible::Name: {
            if (shows_data()) return label()->plain_text();
            const QString name = label()->accessibleName();
            return name.isEmpty() ? label()->plain_text() : name;
        }
        case QAccessible::Description: {
            if (const QString own = label()->accessibleDescription(); !own.isEmpty()) return own;
            if (shows_data() && !label()->accessibleName().isEmpty()) {
                return label()->accessibleName();
            }
            return QAccessibleWidget::text(t);
        }
        default:
            return QAccessibleWidget::text(t);
    }
}

QString RichLabelAccessible::own_action() const {
    switch (label()->kind()) {
        case CRichLabel::Kind::Button:
            return pressAction();
        case CRichLabel::Kind::CheckBox:
            return toggleAction();
        case CRichLabel::Kind::Label:
            break;
    }
    return {};
}

QStringList RichLabelAccessible::actionNames() const {
    QStringList names;
    if (const QString own = own_action(); !own.isEmpty() && label()->isEnabled()) names << own;
    names << QAccessibleWidget::actionNames();
    return names;
}

void RichLabelAccessible::doAction(const QString& action) {
    if (!own_action().isEmpty() && action == own_action()) {
        CRichLabel* l = label();
        press_later(l, [l] { l->activate(); });  // activate() checks the enabled state
        return;
    }
    QAccessibleWidget::doAction(action);
}

QStringList RichLabelAccessible::keyBindingsForAction(const QString& action) const {
    if (!own_action().isEmpty() && action == own_action()) return {};
    return QAccessibleWidget::keyBindingsForAction(action);
}

}  // namespace kemo
