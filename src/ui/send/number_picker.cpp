#include "ui/send/number_picker.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/framework/skin_loader.h"
#include "ui/framework/window_placement.h"

namespace kemo {
namespace {

const char* const kKeys[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "back"};

// A window of its own under its field; where the compositor places windows, a popup of
// the owner's window instead (no input grab), which the compositor puts under the field.
Qt::WindowFlags window_flags() {
    if (compositor_places_windows()) return Qt::ToolTip | Qt::FramelessWindowHint;
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
}

}  // namespace

CNumberPicker::CNumberPicker(int x, int y, QLineEdit* target, QWidget* owner)
    : QWidget(owner, window_flags()), target_(target) {
    setObjectName(QStringLiteral("NumberWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("数字键盘"));
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (QWidget* keys = load_layout(QStringLiteral("numberpicker.xml"), this)) box->addWidget(keys);
    setFixedSize(kWidth, kHeight);
    for (const char* key : kKeys) {
        const QString name = QString::fromLatin1(key);
        if (auto* b = find_control<QAbstractButton>(this, name)) {
            // The keys never take the focus from the keypad window.
            b->setFocusPolicy(Qt::NoFocus);
            connect(b, &QAbstractButton::clicked, this, [this, name] { press(name); });
        }
    }
    // A field that goes away takes its keypad with it.
    if (target != nullptr) connect(target, &QObject::destroyed, this, &QWidget::close);
    move(x, y);
}

QLineEdit* CNumberPicker::target() const { return target_; }

void CNumberPicker::press(const QString& name) {
    if (target_ == nullptr) return;
    QString text = target_->text();
    if (name == QLatin1String("back")) {
        text.chop(1);
    } else {
        text += name;
    }
    // Through the field's own editing, so its undo history and signals see the change.
    target_->selectAll();
    target_->insert(text);
}

void CNumberPicker::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    if (isActiveWindow()) {
        was_active_ = true;
    } else if (was_active_) {
        close();
    }
}

}  // namespace kemo
