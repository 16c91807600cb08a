/*
 * Shows an advertisement as a one-line rich label that changes its look under the pointer and
 * opens its link on a click. The setters and the hot state only store values; refresh() rebuilds
 * the mark-up, colours and accessible name from them, so every change has to end there.
 */
#include "ui/widgets/text_ad_element.h"

#include <QEnterEvent>
#include <QMouseEvent>

#include "ui/framework/web_link.h"

namespace kemo {

CTextAdElement::CTextAdElement(QWidget* parent) : CRichLabel(parent) {
    set_word_break(false);
    set_alignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Screen readers present an advertisement with a link as a button that opens it.
    connect(this, &CRichLabel::activated, this, [this] { open_link(); });
    refresh();
}

void CTextAdElement::set_ad_text(const QString& text) {
    text_ = text;
    refresh();
}

void CTextAdElement::set_link(const QString& link) {
    link_ = link;
    set_kind(link_.isEmpty() ? Kind::Label : Kind::Button);
    // A link removed under the pointer must end the hot form at once. set_hot() does nothing when
    // the state is unchanged, so refresh() still follows.
    if (link_.isEmpty()) set_hot(false);
    refresh();
}

void CTextAdElement::set_ad_color(const QColor& color) {
    color_ = color;
    refresh();
}

void CTextAdElement::set_hot_color(const QColor& color) {
    hot_color_ = color;
    refresh();
}

void CTextAdElement::set_font_size(int size) {
    font_size_ = size;
    refresh();
}

bool CTextAdElement::open_link() const {
    if (link_.isEmpty()) return false;
    if (!open_web_link(link_)) return false;
    // Emitted only after the link was really opened. The cast is needed because the method is
    // const and the signal is not.
    emit const_cast<CTextAdElement*>(this)->link_opened(link_);
    return true;
}

void CTextAdElement::enterEvent(QEnterEvent* event) {
    set_hot(!link_.isEmpty());
    CRichLabel::enterEvent(event);
}

void CTextAdElement::leaveEvent(QEvent* event) {
    set_hot(false);
    CRichLabel::leaveEvent(event);
}

void CTextAdElement::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        !link_.isEmpty()) {
        // The whole element acts as the link, not just its text. The release ends here and does
        // not reach the base class.
        open_link();
        return;
    }
    CRichLabel::mouseReleaseEvent(event);
}

void CTextAdElement::set_hot(bool hot) {
    if (hot == hot_) return;
    hot_ = hot;
    setCursor(hot_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    refresh();
}

void CTextAdElement::refresh() {
    const QString shown = hot_ ? QStringLiteral("{u}{l}%1{/u}{/l}").arg(text_) : text_;
    set_text_color(hot_ ? hot_color_ : color_);
    // The hot form is drawn as a link: in the hot colour too.
    set_link_color(hot_color_);
    set_link_hover_color(hot_color_);
    // The text is inserted last, so a "%1" within an advertisement is not taken for the font size.
    setText(QStringLiteral("{f 微软雅黑 %1}%2{/f}").arg(font_size_).arg(shown));
    setAccessibleName(text_);
    // The horizontal size policy is fixed, so the layout must be told that the preferred width may
    // have changed.
    updateGeometry();
}

}  // namespace kemo
