#pragma once
// The picking mechanics the search windows share: lists of names that never hold the same
// name twice (ASCII letters compared without case), read and filled as plain texts.

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

class QListWidget;

namespace kemo {

// Equal when only ASCII letters differ in case; other bytes compare as they are.
bool same_ignoring_ascii_case(const QString& a, const QString& b);

// Appends `text` unless the list holds it already (see above); whether it was added.
bool add_unique(QListWidget* list, const QString& text);

// Every entry's text, top to bottom.
QStringList list_texts(const QListWidget* list);
// The selected entry's text; empty when none is selected.
QString selected_text(const QListWidget* list);

// Replaces the entries with `names`.
void fill_list(QListWidget* list, const std::vector<std::string>& names);

// The entries of the picking lists are shown centred in the picker's bold font.
void style_pick_list(QListWidget* list);

}  // namespace kemo
