#include "ui/main/tab_item.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>

#include "ui/framework/plain_tooltip.h"
#include "ui/widgets/rich_button.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/skin_image.h"

namespace kemo {
namespace {

const QString kTitleOpen = QStringLiteral("{f 宋体 15 bold}");
const QString kTitleClose = QStringLiteral("{/f}");
const QColor kTitleColour = QColor::fromRgba(0xFF447AA1);

}  // namespace

COptionUIA::CCloseBtn::CCloseBtn(QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(9, 9);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("关闭"));
    setAccessibleName(QStringLiteral("关闭"));
    setFocusPolicy(Qt::NoFocus);
}

void COptionUIA::CCloseBtn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Frames of "tab_close.png": normal "0,0,9,9", hot "9,0,18,9", pushed "18,0,27,9".
    const int frame = isDown() ? 2 : hot_ ? 1 : 0;
    const QPixmap strip = skin_picture(QStringLiteral("tab_close.png"));
    const qreal r = strip.devicePixelRatio();
    if (!strip.isNull() && strip.width() / r >= 27) {
        painter.drawPixmap(QRectF(rect()), strip, QRectF(frame * 9 * r, 0, 9 * r, 9 * r));
        return;
    }
    // A skin without the picture: a cross that darkens under the pointer.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(frame == 0 ? QColor(0x88, 0x99, 0xAA) : QColor(0xC0, 0x30, 0x30), 1.6));
    painter.drawLine(QPointF(1.5, 1.5), QPointF(7.5, 7.5));
    painter.drawLine(QPointF(7.5, 1.5), QPointF(1.5, 7.5));
}

void COptionUIA::CCloseBtn::enterEvent(QEnterEvent* event) {
    hot_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void COptionUIA::CCloseBtn::leaveEvent(QEvent* event) {
    hot_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

COptionUIA::COptionUIA(const QString& title, bool closable, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tabitem"));
    setFixedHeight(kHeight);
    setMaximumWidth(kMaxWidth);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 0, 4, 0);
    row->setSpacing(2);
    option_ = new CRichButton(this);
    option_->setObjectName(QStringLiteral("mainopt"));
    option_->setFlat(true);
    option_->setCheckable(true);
    option_->setFocusPolicy(Qt::NoFocus);
    option_->setProperty("group", QStringLiteral("switchTab"));
    // The option paints no background of its own: the item shows the selected picture.
    option_->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; }"));
    option_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    row->addWidget(option_, 1);
    connect(option_, &QAbstractButton::clicked, this, [this] {
        option_->setChecked(selected_);  // the strip decides what is selected
        emit option_clicked(this);
    });
    if (closable) {
        close_ = new CCloseBtn(this);
        close_->setObjectName(QStringLiteral("tabclosebtn"));
        row->addWidget(close_, 0, Qt::AlignVCenter);
        connect(close_, &QAbstractButton::clicked, this, [this] { emit close_option(this); });
    }
    set_selected(false);
    set_title(title);
}

QString COptionUIA::option_markup(const QString& title) { return kTitleOpen + title + kTitleClose; }

QString COptionUIA::title() const {
    QString text = option_->text();
    text.remove(kTitleOpen);
    text.remove(kTitleClose);
    return text;
}

void COptionUIA::set_title(const QString& title) {
    option_->setText(option_markup(title));
    option_->setToolTip(plain_tooltip(title));
    option_->setAccessibleName(title);
    // Long titles are cut by the item's width; the tooltip keeps them whole.
    option_->setMinimumWidth(0);
    const int wanted = option_->sizeHint().width() + (close_ != nullptr ? 15 : 6);
    setFixedWidth(std::min(kMaxWidth, wanted));
}

QString COptionUIA::option_text() const { return option_->text(); }

void COptionUIA::set_selected(bool selected) {
    selected_ = selected;
    option_->setChecked(selected);
    // The strip paints the tab itself: dark words on the shown tab, light ones on the
    // others, which sit on the title band.
    QPalette palette = option_->palette();
    palette.setColor(QPalette::ButtonText, selected ? kTitleColour : QColor(Qt::white));
    option_->setPalette(palette);
    update();
}

void COptionUIA::paintEvent(QPaintEvent*) {
    // Only a skin's own picture for the shown tab; without one the strip's tab shows it.
    if (!selected_) return;
    const SkinImage picture = parse_skin_image("file='tab_select.png' corner='5,5,5,5'");
    if (skin_picture(picture.file).isNull()) return;
    QPainter painter(this);
    draw_skin_image(painter, rect(), picture);
}

}  // namespace kemo
