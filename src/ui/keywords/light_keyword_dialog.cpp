/*
 * Edits the list of highlight keywords from three sources: regions picked by province, city and
 * town, words typed by hand, and earlier typed entries. Choosing a province fills the cities and
 * choosing a city fills the towns; words picked or typed end up in "keywordlist". That list is a
 * working copy: it is read from the database once, in the constructor, and written back as a whole
 * only by save, so closing the dialog otherwise leaves the stored words alone. The typing history
 * is different, as add_typed stores it at once.
 */
#include "ui/keywords/light_keyword_dialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "db/cppsqlite3_exception.h"
#include "db/highlight_keyword_store.h"
#include "db/keyword_history_store.h"
#include "text/split_keywords.h"
#include "ui/framework/app_event.h"
#include "ui/framework/prompter.h"
#include "ui/framework/skin_loader.h"
#include "ui/main/main_frame_codes.h"
#include "ui/search/keyword_history_clearing.h"
#include "ui/search/pick_list.h"
#include "ui/window_context.h"

namespace kemo {
namespace {

// Serves as both the caption of the history box's last entry and the mark by which choose_history
// recognises it, so both must use this one constant.
const QString kClearHistory = QStringLiteral("清除历史记录...");

}  // namespace

LightKeyWordDialog::LightKeyWordDialog(WindowContext& context, QWidget* main_window)
    : QDialog(main_window), context_(context), main_window_(main_window) {
    setObjectName(QStringLiteral("LightKeyWordDialog"));
    setWindowTitle(QStringLiteral("列表信息高亮关键字设置"));
    root_ = load_layout(QStringLiteral("lightkeyword_dialog.xml"), this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (root_ != nullptr) box->addWidget(root_);
    setMinimumSize(500, 405);
    history_ = find_control<QComboBox>(root_, QStringLiteral("keywordcmb"));
    edit_ = find_control<QLineEdit>(root_, QStringLiteral("keywordedit"));
    // All four lists share one activation handler. The name is captured as a QString so that
    // activate can tell the keyword list from the region lists.
    for (const char* name : {"provlist", "citylist", "townlist", "keywordlist"}) {
        QListWidget* l = list(name);
        if (l == nullptr) continue;
        style_pick_list(l);
        const QString list_name = QString::fromLatin1(name);
        connect(l, &QListWidget::itemActivated, this,
                [this, l, list_name](QListWidgetItem* item) { activate(list_name, l->row(item)); });
    }
    std::vector<std::string> provinces;
    cities_.get_provinces(provinces);
    // Filled before province_selected is connected, so filling the list cannot trigger it.
    fill_list(list("provlist"), provinces);
    if (QListWidget* p = list("provlist"))
        connect(p, &QListWidget::currentRowChanged, this, &LightKeyWordDialog::province_selected);
    if (QListWidget* c = list("citylist"))
        connect(c, &QListWidget::currentRowChanged, this, &LightKeyWordDialog::city_selected);
    if (history_ != nullptr) {
        // activated reports only choices made by the user, so the setCurrentIndex calls in
        // fill_history and add_typed do not come back into choose_history.
        connect(history_, &QComboBox::activated, this, &LightKeyWordDialog::choose_history);
        // Its drop-down list is read out under the box's own name.
        history_->view()->setAccessibleName(history_->accessibleName());
    }
    // Enter in the typing box adds the typed words and nothing else: the key stops there
    // instead of reaching the dialog, whose default button would add the selected region.
    if (edit_ != nullptr) edit_->installEventFilter(this);
    fill_history();
    try {
        const std::vector<std::string> words = HighlightKeywordStore(context_.db).editor_list();
        if (QListWidget* target = list("keywordlist")) {
            for (const std::string& w : words) add_unique(target, QString::fromStdString(w));
        }
    } catch (const CppSQLite3Exception&) {
        // The list starts empty.
    }
    controls_.on(QStringLiteral("addbtn"), [this] { add_selected(); });
    controls_.on(QStringLiteral("addallcitybtn"), [this] { add_all(list("citylist")); });
    controls_.on(QStringLiteral("addalltownbtn"), [this] { add_all(list("townlist")); });
    controls_.on(QStringLiteral("delbtn"), [this] {
        QListWidget* l = list("keywordlist");
        // Deleting a QListWidgetItem also takes it out of its list. The database is untouched
        // until save.
        if (l != nullptr && !l->selectedItems().isEmpty()) delete l->selectedItems().front();
    });
    controls_.on(QStringLiteral("clearbtn"), [this] {
        if (QListWidget* l = list("keywordlist")) l->clear();
    });
    controls_.on(QStringLiteral("addmykeybtn"), [this] { add_typed(); });
    controls_.on(QStringLiteral("savebtn"), [this] { save(); });
    controls_.on(QStringLiteral("closebtn"), [this] { close(); });
    controls_.connect_buttons(root_, this);
}

QWidget* LightKeyWordDialog::control(const QString& name) const {
    return find_control(root_, name);
}

bool LightKeyWordDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Key_Return is the main key and Key_Enter the one on the keypad. Returning true ends the
        // event here.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            add_typed();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Looks the list up by name on each call; nullptr when the layout did not load or has no such
// list.
QListWidget* LightKeyWordDialog::list(const char* name) const {
    return find_control<QListWidget>(root_, QString::fromLatin1(name));
}

void LightKeyWordDialog::fill_history() {
    if (history_ == nullptr) return;
    history_->clear();
    try {
        for (const std::string& key :
             KeywordHistoryStore::typed_keywords(context_.db).newest_first())
            history_->addItem(QString::fromStdString(key));
    } catch (const CppSQLite3Exception&) {
        // Only the clearing entry.
    }
    // Added last, after the stored entries, and also when reading them failed, so the clearing
    // entry is present either way.
    history_->addItem(kClearHistory);
    // Adding to an empty combo box can make its first entry current; -1 leaves nothing chosen.
    history_->setCurrentIndex(-1);
}

void LightKeyWordDialog::province_selected(int row) {
    QListWidget* provinces = list("provlist");
    QListWidget* cities = list("citylist");
    QListWidget* towns = list("townlist");
    if (provinces == nullptr || cities == nullptr || towns == nullptr) return;
    cities->clear();
    // The towns belonged to a city of the former province, so they go too, and stay empty until a
    // city is chosen.
    towns->clear();
    // Qt passes -1 when the list has no current row; item(-1) would be null and must not be
    // dereferenced.
    if (row < 0) return;
    std::vector<std::string> names;
    cities_.get_cities(provinces->item(row)->text().toStdString(), names);
    fill_list(cities, names);
}

void LightKeyWordDialog::city_selected(int row) {
    QListWidget* cities = list("citylist");
    QListWidget* towns = list("townlist");
    if (cities == nullptr || towns == nullptr) return;
    towns->clear();
    // Also reached with -1 when province_selected empties the city list, which removes its current
    // row.
    if (row < 0) return;
    std::vector<std::string> names;
    cities_.get_towns(cities->item(row)->text().toStdString(), names);
    fill_list(towns, names);
}

void LightKeyWordDialog::add_selected() {
    // Goes from the narrowest region to the widest and adds only the first selection found. With a
    // province and a city selected but no town, the city is added and the province is not.
    for (const char* name : {"townlist", "citylist", "provlist"}) {
        const QString text = selected_text(list(name));
        if (text.isEmpty()) continue;
        add_unique(list("keywordlist"), text);
        return;
    }
}

void LightKeyWordDialog::add_all(QListWidget* from) {
    // list_texts hands over the texts first, and each then passes through add_unique, the same way
    // in as for single words.
    for (const QString& text : list_texts(from)) add_unique(list("keywordlist"), text);
}

void LightKeyWordDialog::activate(const QString& list_name, int row) {
    auto* l = find_control<QListWidget>(root_, list_name);
    if (l == nullptr || row < 0 || row >= l->count()) return;
    QListWidget* target = list("keywordlist");
    // Activating a word in the keyword list removes it, while activating a region adds that
    // region. Unlike add_selected, this takes the activated row itself, so a province can be added
    // while one of its cities is selected.
    if (l == target) {
        delete l->item(row);
        return;
    }
    add_unique(target, l->item(row)->text());
}

void LightKeyWordDialog::choose_history(int index) {
    if (history_ == nullptr || index < 0 || index >= history_->count()) return;
    const QString text = history_->itemText(index);
    if (text != kClearHistory) {
        // An earlier entry is only copied into the typing box; its words join the list when
        // add_typed runs.
        if (edit_ != nullptr) edit_->setText(text);
        return;
    }
    // The history is the search windows' too, and is cleared as they clear it.
    if (!clear_keyword_history(this, KeywordHistoryStore::typed_keywords(context_.db))) {
        // The history was not cleared: deselect the clearing entry so that it does not stay in the
        // box as if it were a keyword.
        history_->setCurrentIndex(-1);
        return;
    }
    history_->clear();
    history_->addItem(kClearHistory);
    history_->setCurrentIndex(-1);
}

void LightKeyWordDialog::add_typed() {
    QString text = edit_ != nullptr ? edit_->text() : QString();
    if (text.isEmpty()) return;
    // The full-width comma of Chinese input is turned into the ASCII one that split_keywords is
    // given, so "a，b" adds "a" and "b". The converted text is also what goes into the history.
    text.replace(QStringLiteral("，"), QStringLiteral(","));
    for (const std::string& piece : split_keywords(text.toStdString(), ","))
        add_unique(list("keywordlist"), QString::fromStdString(piece));
    // Mirrors in the box what is remembered below, without reading the database again: the whole
    // typed line becomes the newest entry.
    if (history_ != nullptr) {
        history_->insertItem(0, text);
        history_->setCurrentIndex(0);
        if (edit_ != nullptr) edit_->setText(text);
        // Starts at 1 to spare the entry just inserted. If "ABC" was in the history and "abc" is
        // typed, "abc" stands at 0 and the older "ABC" is removed. The break matters too, since
        // removeItem shifts the later entries down.
        for (int i = 1; i < history_->count(); ++i) {
            if (same_ignoring_ascii_case(history_->itemText(i), text)) {
                history_->removeItem(i);
                break;
            }
        }
    }
    try {
        // The line is remembered whole, not word by word, so choosing it later brings back all its
        // words together.
        KeywordHistoryStore::typed_keywords(context_.db).remember(text.toStdString());
    } catch (const CppSQLite3Exception&) {
        // Remembering is a convenience; the words are in the list.
    }
}

void LightKeyWordDialog::save() {
    std::vector<std::string> words;
    // Takes the words in the order shown. An empty list is passed on like any other.
    for (const QString& text : list_texts(list("keywordlist"))) words.push_back(text.toStdString());
    try {
        HighlightKeywordStore(context_.db).replace(words);
    } catch (const CppSQLite3Exception&) {
        prompter().show_message(this, QStringLiteral("提示"),
                                QStringLiteral("未能保存：本地数据文件无法写入。"));
        // The dialog stays open with its words, so they are not lost and saving can be tried
        // again.
        return;
    }
    // Posted only once the words are stored, so a failed save announces nothing. The parent window
    // given to the constructor receives it.
    if (main_window_ != nullptr) post_app_event(main_window_, main_code::kHighlightKeywords);
    close();
}

}  // namespace kemo
