/*
 * Flattens mark-up into one line of readable text; the string overloads parse first and end in the
 * document overload.
 */
#include "ui/widgets/plain_text.h"

#include "info/markup.h"

namespace kemo {

QString markup_to_plain_text(const MarkupDocument& document) {
    std::string text;
    for (const MarkupItem& item : document.items) {
        switch (item.kind) {
            case MarkupItemKind::Text:
                text += item.text;
                break;
            case MarkupItemKind::LineBreak:
            case MarkupItemKind::Paragraph:
                text += ' ';
                break;
            default:
                break;
        }
    }
    // Text "a ", a break and "b" give "a  b", which becomes "a b".
    return QString::fromStdString(text).simplified();
}

QString markup_to_plain_text(std::string_view markup) {
    return markup_to_plain_text(parse_markup(markup));
}

QString markup_to_plain_text(const QString& markup) {
    // Named so that the bytes outlive the view passed on.
    const std::string utf8 = markup.toStdString();
    return markup_to_plain_text(std::string_view(utf8));
}

}  // namespace kemo
