#include "ui/widgets/rich_label_accessible.h"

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

QString RichLabelAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name) {
        const QString name = label()->accessibleName();
        return name.isEmpty() ? label()->plain_text() : name;
    }
    return QAccessibleWidget::text(t);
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
        label()->activate();
        return;
    }
    QAccessibleWidget::doAction(action);
}

QStringList RichLabelAccessible::keyBindingsForAction(const QString& action) const {
    if (!own_action().isEmpty() && action == own_action()) return {};
    return QAccessibleWidget::keyBindingsForAction(action);
}

}  // namespace kemo
