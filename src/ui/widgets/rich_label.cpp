/*
 * Shows mark-up text in a widget and reports clicks on its links. set_text() parses the mark-up
 * into a document, and layout() turns that into a cached layout the first time something needs it.
 * Setters that affect the layout go through relayout(), which drops the cache and asks for new
 * geometry and a repaint. Painting and link hit-testing both start from text_origin(), so the
 * clickable areas stay where the text is drawn.
 */
#include "ui/widgets/rich_label.h"

#include <QAccessible>
#include <QEvent>
#include <QFontInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include "ui/widgets/plain_text.h"

namespace kemo {

namespace {

constexpr int kMaxLabelLinks = 64;

}  // namespace

CRichLabel::CRichLabel(QWidget* parent) : QWidget(parent) {
    // Without tracking, moves arrive only while a button is held, and links would not light up
    // under a passing pointer.
    setMouseTracking(true);
    options_.default_font = make_font(font().family(), QFontInfo(font()).pixelSize());
    options_.word_break = false;
}

CRichLabel::~CRichLabel() = default;

void CRichLabel::set_text(std::string_view markup) {
    // Setting the same text again keeps the layout and the hovered link, and announces nothing to
    // screen readers.
    if (markup == markup_) return;
    markup_.assign(markup);
    document_ = parse_markup(markup_);
    plain_text_ = markup_to_plain_text(document_);
    // The index refers to the links of the old document and may not exist in the new one.
    hovered_ = -1;
    relayout();
    // A static text is named by what it shows, whatever name its layout gave it.
    if (QAccessible::isActive() && (accessibleName().isEmpty() || kind_ == Kind::Label)) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void CRichLabel::set_checked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

// Only emits the signal: checked_ stays as it is until the receiver calls set_checked().
void CRichLabel::activate() {
    if (isEnabled()) emit activated();
}

void CRichLabel::setText(const QString& markup) { set_text(markup.toStdString()); }

void CRichLabel::set_word_break(bool on) {
    options_.word_break = on;
    relayout();
}
void CRichLabel::set_text_color(const QColor& color) {
    options_.text_color = color;
    relayout();
}
void CRichLabel::set_link_color(const QColor& color) {
    options_.link_color = color;
    relayout();
}
void CRichLabel::set_link_hover_color(const QColor& color) {
    options_.link_hover_color = color;
    relayout();
}
void CRichLabel::set_alignment(Qt::Alignment alignment) {
    // Alignment only moves the origin computed by text_origin(), so the layout can stay and a
    // repaint is enough.
    alignment_ = alignment;
    update();
}
void CRichLabel::set_font_table(std::vector<QFont> fonts) {
    options_.font_table = std::move(fonts);
    relayout();
}

void CRichLabel::relayout() {
    layout_.reset();
    // The size hints come from the text and options, so the parent's layout has to ask for them
    // again.
    updateGeometry();
    update();
}

const RichTextLayout& CRichLabel::layout() const {
    if (!layout_) {
        // Wrapping uses the inner width, at least 1 because a label not yet sized can have none;
        // otherwise 1 << 20 pixels stands for no limit.
        const int width = options_.word_break ? std::max(contentsRect().width(), 1) : 1 << 20;
        layout_ = std::make_unique<RichTextLayout>(document_, options_, width);
    }
    return *layout_;
}

std::vector<RichTextLink> CRichLabel::links() const {
    std::vector<RichTextLink> out;
    for (const RichTextLinkArea& area : layout().link_areas(text_origin(), kMaxLabelLinks)) {
        out.push_back({area.rect, document_.links[std::size_t(area.link)]});
    }
    return out;
}

int CRichLabel::link_at(QPoint point) const {
    // Same origin and same limit as in links(), so both see the same areas; -1 means that no link
    // is under the point.
    for (const RichTextLinkArea& area : layout().link_areas(text_origin(), kMaxLabelLinks)) {
        if (area.rect.contains(point)) return area.link;
    }
    return -1;
}

QSize CRichLabel::sizeHint() const {
    const QMargins m = contentsMargins();
    if (options_.word_break) {
        // A wrapping label has no width of its own to ask for, so it hints its present width and
        // the height the text takes there.
        const int width = std::max(contentsRect().width(), 1);
        RichTextLayout probe(document_, options_, width);
        return {width + m.left() + m.right(), probe.height() + m.top() + m.bottom()};
    }
    return {layout().natural_width() + m.left() + m.right(),
            layout().height() + m.top() + m.bottom()};
}

QSize CRichLabel::minimumSizeHint() const {
    // A single-line label keeps its whole text; a wrapping one may narrow.
    return options_.word_break ? QSize(0, sizeHint().height()) : sizeHint();
}

int CRichLabel::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    // Measured with a separate layout, since the width asked about need not be the present one
    // that layout_ serves. With margins of 5 on both sides, a width of 200 wraps the text at 190.
    RichTextLayout probe(document_, options_, std::max(width - m.left() - m.right(), 1));
    return probe.height() + m.top() + m.bottom();
}

void CRichLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // What a style sheet gives the label (background, border) comes first.
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    layout().paint(painter, text_origin(), contentsRect(), hovered_);
}

QPoint CRichLabel::text_origin() const {
    const QRect area = contentsRect();
    QPoint origin = area.topLeft();
    // Single-line labels centre their text vertically like the framework's labels.
    if (!options_.word_break && layout().height() < area.height()) {
        origin.ry() += (area.height() - layout().height()) / 2;
    }
    // An area 100 wide with text 60 wide leaves 40: centred text moves right by 20, right-aligned
    // text by 40.
    const int room = area.width() - layout().natural_width();
    if (room > 0) {
        if (alignment_ & Qt::AlignHCenter) {
            origin.rx() += room / 2;
        } else if (alignment_ & Qt::AlignRight) {
            origin.rx() += room;
        }
    }
    return origin;
}

void CRichLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only wrapped lines depend on the width; a single-line layout stays valid at any size.
    if (options_.word_break) layout_.reset();
}

void CRichLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        // The layout works from options_, not from the widget's font, so the new font has to be
        // copied there before the relayout.
        options_.default_font = make_font(font().family(), QFontInfo(font()).pixelSize(),
                                          font().bold(), font().underline(), font().italic());
        relayout();
    }
    QWidget::changeEvent(event);
}

void CRichLabel::mouseMoveEvent(QMouseEvent* event) {
    const int link = link_at(event->position().toPoint());
    // Moves within one link, or outside them all, cost no repaint.
    if (link != hovered_) {
        hovered_ = link;
        setCursor(link >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void CRichLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const int link = link_at(event->position().toPoint());
        if (link >= 0) {
            // The target is copied into a QString before the signal goes out, so a receiver may
            // replace the text. Returning at once leaves the event accepted, and the click does
            // not also reach the parent.
            emit link_clicked(link, QString::fromStdString(document_.links[std::size_t(link)]));
            return;
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void CRichLabel::leaveEvent(QEvent* event) {
    // No further move arrives once the pointer is outside, so the highlight and the hand cursor
    // are cleared here.
    if (hovered_ != -1) {
        hovered_ = -1;
        setCursor(Qt::ArrowCursor);
        update();
    }
    QWidget::leaveEvent(event);
}

}  // namespace kemo
