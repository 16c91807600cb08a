/*
 * Turns a row's record into marked-up text, lays it out for the given width and returns the
 * height, drawing the row as well when there is a painter. Measuring and painting share one
 * composition and layout, so the same row data and width give the same height. A paint also leaves
 * the composed text and the link areas in the row for later use.
 */
#include "ui/list/row_paint.h"

#include <QPainter>

#include "info/markup.h"
#include "info/message_owner.h"
#include "info/row_text.h"
#include "ui/list/message_element.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/skin_image.h"

namespace kemo {

namespace {

// Applied on all four sides, so it takes 10 pixels from the text width and adds 10 to the row
// height.
constexpr int kRowPadding = 5;

}  // namespace

int measure_and_paint(CMessageElementUI& row, const IMessageOwnerUI& owner,
                      const RowContext& context, QPainter* painter, const QRect& rect) {
    const InformationRecord& record = row.record;
    const bool blocked = context.is_blocked != nullptr && (*context.is_blocked)(record.UserID);
    std::string text =
        compose_row_text(record, row.extras(), owner, context.reference_city, blocked);
    const MarkupDocument document = parse_markup(text);

    RichTextOptions options;
    options.default_font = make_font(QString::fromStdString(owner.get_font_face()),
                                     owner.get_font_size(), owner.get_font_style() == "bold");
    options.text_color = QColor::fromRgb(QRgb(owner.get_text_color() & 0xFFFFFF));
    options.word_break = true;
    // The text is laid out once, in the width it is drawn in (the row less its padding),
    // so the measured height is the height the text takes.
    const int text_width = std::max(rect.width() - 2 * kRowPadding, 1);
    const RichTextLayout layout(document, options, text_width);
    const int height = layout.height() + 2 * kRowPadding;
    // Measuring ends here, so the stored text and links still belong to the row's last paint.
    if (painter == nullptr) return height;
    row.row_text_ = std::move(text);  // kept for screen readers while the row is shown

    const QRect row_rect(rect.left(), rect.top(), rect.width(), height);
    // Unlike the text colour, this one keeps its alpha byte: 0x00FFFFFF is fully transparent and
    // leaves no visible fill.
    if (row.index() % 2 == 0) painter->fillRect(row_rect, QColor::fromRgba(owner.get_back_color()));
    if (row.is_selected()) {
        const std::string image = owner.get_selected_image();
        if (!image.empty()) draw_skin_image(*painter, row_rect, parse_skin_image(image));
    }
    const QRect inner = row_rect.adjusted(kRowPadding, kRowPadding, -kRowPadding, -kRowPadding);
    // The hovered index refers to the links of the previous paint, so it is turned into a link id
    // before those are cleared below; -1 means none.
    const int hovered = row.hovered_link_ >= 0 && row.hovered_link_ < row.link_count()
                            ? row.links_[std::size_t(row.hovered_link_)].id
                            : -1;
    row.links_.clear();
    // A placeholder row gets no text and no links, but keeps its background, selection and
    // separator.
    if (!record.Message.empty()) {
        layout.paint(*painter, inner.topLeft(), inner, hovered);
        for (const RichTextLinkArea& area :
             layout.link_areas(inner.topLeft(), CMessageElementUI::kMaxLinks)) {
            row.links_.push_back(
                {area.rect.intersected(inner), area.link, document.links[std::size_t(area.link)]});
        }
    }
    // Zero means no separator; an opaque black line needs a value such as 0xFF000000.
    if (const std::uint32_t line = owner.get_line_color(); line != 0) {
        painter->setPen(QColor::fromRgb(QRgb(line & 0xFFFFFF)));
        painter->drawLine(row_rect.left(), row_rect.bottom(), row_rect.right(), row_rect.bottom());
    }
    return height;
}

}  // namespace kemo
