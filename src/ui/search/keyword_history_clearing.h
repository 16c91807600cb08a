#pragma once
// Clearing a keyword history from its drop-down ("清除历史记录..."), as every window that
// offers one does it: asked first, since the whole history goes at once and cannot be
// brought back.

class QWidget;

namespace kemo {

class KeywordHistoryStore;

// Asks over `parent` whether to clear `history` and clears it on Yes. False when the user
// declined, or when the file could not be written (the user is told); the caller then
// leaves its drop-down as it is.
bool clear_keyword_history(QWidget* parent, KeywordHistoryStore history);

}  // namespace kemo
