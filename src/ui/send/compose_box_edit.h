#pragma once
// How the writing aids change a compose box: they write where the publisher would type.

#include <QString>

class QPlainTextEdit;

namespace kemo {

// Replaces the selection with `text` (or inserts it at the caret) and gives the box the
// focus, so typing goes on after the inserted words.
void insert_into(QPlainTextEdit* box, const QString& text);

// The word buttons' "<-退格": deletes the one character before the end of the selection
// (before the caret when nothing is selected); nothing at the start of the text.
void delete_back(QPlainTextEdit* box);

}  // namespace kemo
