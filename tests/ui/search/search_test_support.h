#pragma once
// What the search window tests share: the SearchMsg the server received, the history rows,
// and driving lists and drop-downs as a user does.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <string>
#include <vector>

#include "db/cppsqlite3_db.h"
#include "db/search_history_store.h"
#include "info/city_list.h"
#include "info_server.h"

namespace kemo::test {

// The area codes the client sends for city names joined by ",".
inline std::string codes_of(const std::string& names) {
    CCityList cities;
    std::string out;
    std::size_t start = 0;
    bool first = true;
    while (start <= names.size() && !names.empty()) {
        std::size_t end = names.find(',', start);
        if (end == std::string::npos) end = names.size();
        if (!first) out += ',';
        first = false;
        out += std::string(cities.get_area_code(names.substr(start, end - start)));
        start = end + 1;
    }
    return out;
}

inline std::vector<SearchValues> history_rows(CppSQLite3DB& db) {
    std::vector<SearchValues> out;
    for (const StoredSearch& s : SearchHistoryStore(db).all_entries()) out.push_back(s.values);
    return out;
}

inline void type_into(QWidget* root, const char* edit, const QString& text) {
    auto* e = root->findChild<QLineEdit*>(QString::fromLatin1(edit));
    QVERIFY2(e != nullptr, edit);
    e->setText(text);
}

// Chooses the entry `text` of a drop-down as the user does (the "activated" choice).
inline bool choose_text(QWidget* root, const char* combo, const QString& text) {
    auto* box = root->findChild<QComboBox*>(QString::fromLatin1(combo));
    if (box == nullptr) return false;
    const int at = box->findText(text);
    if (at < 0) return false;
    box->setCurrentIndex(at);
    emit box->activated(at);
    return true;
}

// Selects the entry `text` of a list; false when it has none.
inline bool select_text(QWidget* root, const char* list, const QString& text) {
    auto* l = root->findChild<QListWidget*>(QString::fromLatin1(list));
    if (l == nullptr) return false;
    const QList<QListWidgetItem*> found = l->findItems(text, Qt::MatchExactly);
    if (found.isEmpty()) return false;
    l->setCurrentItem(found.front());
    return true;
}

inline QStringList entries_of(QWidget* root, const char* list) {
    QStringList out;
    auto* l = root->findChild<QListWidget*>(QString::fromLatin1(list));
    if (l == nullptr) return out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
}

}  // namespace kemo::test
