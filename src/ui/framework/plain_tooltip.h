#pragma once
// Tooltips guess their format: a text that looks like HTML is shown as rich text, with its
// pictures loaded and its mark-up obeyed. A tooltip whose text comes from the network or a
// package goes through plain_tooltip, which turns it into rich text that shows it exactly
// as written.

#include <QString>

namespace kemo {

// `text` escaped and wrapped so that a tooltip shows it literally; empty stays empty (no
// tooltip).
QString plain_tooltip(const QString& text);

}  // namespace kemo
