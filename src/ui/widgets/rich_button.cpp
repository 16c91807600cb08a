/*
 * Draws a push button whose caption may hold mark-up and leaves plain captions to the style. Size,
 * paint and text queries go through sync(), which compares the button's text with the last one
 * parsed and drops the cached layout when they differ. layout() rebuilds it on demand, so a change
 * of font, palette or enabled state only has to discard it.
 */
#include "ui/widgets/rich_button.h"

#include <QEvent>
#include <QFontInfo>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace kemo {

namespace {

constexpr int kPadding = 6;  // between the caption and the button's edge

}  // namespace

// "{i a.png}" matches at "{i " and "{/i}" as a whole, while "a < b" does not, since a blank
// follows its bracket.
bool looks_like_markup(const QString& text) {
    // A tag: a bracket, one lower-case letter, then a blank or the closing bracket.
    static const QRegularExpression tag(QStringLiteral("[{<]/?[a-z][ }>]"));
    return tag.match(text).hasMatch();
}

CRichButton::CRichButton(QWidget* parent) : QPushButton(parent) {}

CRichButton::~CRichButton() = default;

void CRichButton::sync() const {
    if (text() == parsed_text_) return;
    parsed_text_ = text();
    rich_ = looks_like_markup(parsed_text_);
    document_ = rich_ ? parse_markup(parsed_text_.toStdString()) : MarkupDocument{};
    // Laid out from the previous document, so it must not survive the new one.
    layout_.reset();
}

bool CRichButton::is_rich() const {
    sync();
    return rich_;
}

QString CRichButton::plain_text() const {
    sync();
    if (!rich_) return text();
    return QString::fromStdString(document_.plain_text()).trimmed();
}

const RichTextLayout& CRichButton::layout() const {
    sync();
    if (!layout_) {
        RichTextOptions options;
        // QFontInfo gives a pixel size even for a font set in points, where QFont::pixelSize() is
        // -1.
        options.default_font = make_font(font().family(), QFontInfo(font()).pixelSize());
        options.text_color = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                             QPalette::ButtonText);
        options.word_break = false;
        // 1 << 20 pixels stands for no width limit, as the caption does not wrap.
        layout_ = std::make_unique<RichTextLayout>(document_, options, 1 << 20);
    }
    return *layout_;
}

QSize CRichButton::sizeHint() const {
    if (!is_rich()) {
        // As wide as the caption needs: the style's minimum of some 80 pixels would make
        // a row of short Chinese captions wider than the screen.
        const QSize base = QPushButton::sizeHint();
        const int caption = fontMetrics().horizontalAdvance(text()) + 2 * kPadding + 8;
        // With a base of 80 by 24 and a text 24 wide, caption is 24 + 12 + 8 = 44 and the width
        // min(80, max(44, 24)) = 44.
        return {std::min(base.width(), std::max(caption, base.height())), base.height()};
    }
    const QSize base = QPushButton::sizeHint();
    return {layout().natural_width() + 2 * kPadding + 8,
            std::max(base.height(), layout().height() + 2 * kPadding)};
}

QSize CRichButton::minimumSizeHint() const { return sizeHint(); }

void CRichButton::paintEvent(QPaintEvent* event) {
    if (!is_rich()) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();  // the frame only: the caption is drawn below
    painter.drawControl(QStyle::CE_PushButton, option);
    const RichTextLayout& caption = layout();
    const QRect area = rect().adjusted(kPadding, 0, -kPadding, 0);
    QPoint origin(area.left() + std::max(0, (area.width() - caption.natural_width()) / 2),
                  area.top() + std::max(0, (area.height() - caption.height()) / 2));
    if (isDown()) origin += QPoint(1, 1);
    caption.paint(painter, origin, area);
}

void CRichButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange ||
        event->type() == QEvent::PaletteChange) {
        // Font and colour are fixed when the layout is built, so a kept one would paint the old
        // look.
        layout_.reset();
        update();
    }
}

}  // namespace kemo
