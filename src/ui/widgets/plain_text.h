#pragma once
// What a person reads in a mark-up text, for screen readers and desktop automation: the
// text runs of the parsed mark-up, pictures and pen moves left out, line breaks read as a
// blank, runs of white space as one blank, no blank at either end.

#include <QString>
#include <string_view>

namespace kemo {

struct MarkupDocument;

QString markup_to_plain_text(std::string_view markup);
QString markup_to_plain_text(const QString& markup);
// The same for a text parsed already.
QString markup_to_plain_text(const MarkupDocument& document);

}  // namespace kemo
