#include "ui/send/compose_box_edit.h"

#include <QPlainTextEdit>
#include <QTextCursor>

namespace kemo {

void insert_into(QPlainTextEdit* box, const QString& text) {
    if (box == nullptr) return;
    // The box may be read-only for users who compose with the aids alone; the aids still
    // write into it.
    QTextCursor cursor = box->textCursor();
    cursor.insertText(text);
    box->setTextCursor(cursor);
    box->setFocus(Qt::OtherFocusReason);
}

void delete_back(QPlainTextEdit* box) {
    if (box == nullptr) return;
    QTextCursor cursor = box->textCursor();
    const int end = cursor.selectionEnd();
    if (end > 0) {
        cursor.setPosition(end);
        // One character as the reader sees it: a surrogate pair goes as a whole.
        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        box->setTextCursor(cursor);
    }
    box->setFocus(Qt::OtherFocusReason);
}

}  // namespace kemo
