/*
 * Translates a QPushButton's live state into what assistive tools ask for: its state flags, a
 * readable name, its shortcut and the action it offers. Nothing is cached, so each query reads the
 * button as it is at that moment. own_action picks toggle or press, and actionNames, doAction and
 * keyBindingsForAction build on it so that they agree. Whatever is not specific to a push button
 * falls through to QAccessibleWidget.
 */
#include "ui/framework/push_button_accessible.h"

#include <QKeySequence>
#include <QPushButton>

#include "ui/framework/accessible_press.h"
#include "ui/widgets/plain_text.h"

namespace kemo {

namespace {

// "&x" marks a mnemonic and "&&" is a literal "&".
QString strip_mnemonic(const QString& text) {
    // Each "&" is dropped and the character after it copied unseen, so "A&&B(&C)" gives "A&B(C)".
    // A lone "&" at the very end has nothing to mark and is kept.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

}  // namespace

PushButtonAccessible::PushButtonAccessible(QPushButton* button)
    : QAccessibleWidget(button, QAccessible::PushButton) {}

QPushButton* PushButtonAccessible::button() const { return static_cast<QPushButton*>(widget()); }

QAccessible::State PushButtonAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    QPushButton* b = button();
    if (b->isCheckable()) {
        state.checkable = true;
        state.checked = b->isChecked();
    }
    if (b->isDown()) state.pressed = true;
    if (b->isDefault()) state.defaultButton = true;
    return state;
}

QString PushButtonAccessible::text(QAccessible::Text t) const {
    switch (t) {
        case QAccessible::Name: {
            const QString name = button()->accessibleName();
            return name.isEmpty() ? markup_to_plain_text(strip_mnemonic(button()->text())) : name;
        }
        case QAccessible::Accelerator:
            return button()->shortcut().toString(QKeySequence::NativeText);
        default:
            return QAccessibleWidget::text(t);
    }
}

QString PushButtonAccessible::own_action() const {
    return button()->isCheckable() ? toggleAction() : pressAction();
}

QStringList PushButtonAccessible::actionNames() const {
    QStringList names;
    // A disabled button offers only the inherited actions, matching doAction, which ignores a
    // press on it.
    if (button()->isEnabled()) names << own_action();
    names << QAccessibleWidget::actionNames();
    return names;
}

void PushButtonAccessible::doAction(const QString& action) {
    // Press is accepted for a checkable button too, though it lists toggle: both end in the same
    // click().
    if (action == own_action() || action == pressAction()) {
        QPushButton* b = button();
        if (!b->isEnabled()) return;
        // Queued: a button that opens a modal window would hold the call until it closed.
        press_later(b, [b] {
            // Checked again because the button may have been disabled between the request and this
            // queued call.
            if (b->isEnabled()) b->click();
        });
        return;
    }
    QAccessibleWidget::doAction(action);
}

QStringList PushButtonAccessible::keyBindingsForAction(const QString& action) const {
    if (action == own_action() || action == pressAction()) {
        const QKeySequence key = button()->shortcut();
        return key.isEmpty() ? QStringList() : QStringList{key.toString(QKeySequence::NativeText)};
    }
    return QAccessibleWidget::keyBindingsForAction(action);
}

}  // namespace kemo
