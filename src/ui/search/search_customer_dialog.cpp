/*
 * Runs a dialog that collects cities, a notice type and two keyword texts, then either sends them
 * as a search or stores them. The constructor loads the layout, wires lists, boxes and buttons to
 * handlers, and fills the controls last. Activating a city copies its name into "searchcitylist",
 * which type_and_city later joins into one comma-separated text for both search() and save(). The
 * mode, fixed at construction, decides whether the search button works and which store save()
 * writes to. Of the database errors caught here, only the one in save() is reported to the user.
 */
#include "ui/search/search_customer_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "clientcomm/i_client.h"
#include "clientcomm/sotp_vocabulary.h"
#include "db/cppsqlite3_exception.h"
#include "db/followed_search_store.h"
#include "db/keyword_history_store.h"
#include "db/option_switches.h"
#include "db/saved_search_store.h"
#include "db/search_history_store.h"
#include "text/search_keywords.h"
#include "text/split_keywords.h"
#include "ui/framework/app_event.h"
#include "ui/framework/prompter.h"
#include "ui/framework/skin_loader.h"
#include "ui/main/main_frame_codes.h"
#include "ui/search/keyword_history_clearing.h"
#include "ui/search/pick_list.h"
#include "ui/search/search_scope.h"
#include "ui/search/search_sending.h"
#include "ui/window_context.h"

namespace kemo {
namespace {

const QString kClearHistory = QStringLiteral("清除历史记录...");
constexpr int kCityLimit = 8;
constexpr int kYangzhouCityLimit = 13;

}  // namespace

SearchCustomerDialog::SearchCustomerDialog(WindowContext& context, QWidget* main_window, Mode mode,
                                           QWidget* parent)
    : QDialog(parent), context_(context), main_window_(main_window), mode_(mode) {
    setObjectName(QStringLiteral("SearchCustomerDialog"));
    setWindowTitle(QStringLiteral("信息定制与搜索"));
    root_ = load_layout(QStringLiteral("searchcustomer_dialog.xml"), this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (root_ != nullptr) box->addWidget(root_);
    setMinimumSize(500, 500);
    const std::string reference = context_.client.get_reference_city();
    // The higher limit needs both conditions, the reference city 扬州 and a city in 江苏; with just
    // one of them the limit is 8.
    if (reference == "扬州" && cities_.find_province(context_.client.get_city()) == "江苏")
        city_limit_ = kYangzhouCityLimit;
    else
        city_limit_ = kCityLimit;

    // Every list reports through activate() under its object name, so one added to the layout is
    // wired without more code; activate() decides which names matter.
    for (QListWidget* l : findChildren<QListWidget*>()) {
        style_pick_list(l);
        const QString name = l->objectName();
        connect(l, &QListWidget::itemActivated, this,
                [this, l, name](QListWidgetItem* item) { activate(name, l->row(item)); });
    }
    if (auto* provinces = find_control<QListWidget>(root_, QStringLiteral("provlist"))) {
        connect(provinces, &QListWidget::currentRowChanged, this, [this, provinces](int row) {
            std::vector<std::string> names;
            // Row -1 means that no province is current; names then stays empty and the city list
            // is emptied.
            if (row >= 0) cities_.get_cities(provinces->item(row)->text().toStdString(), names);
            fill_list(find_control<QListWidget>(root_, QStringLiteral("citylist")), names);
        });
    }
    for (const char* name : {"key1_1", "key1_2"}) {
        if (auto* b = find_control<QComboBox>(root_, QString::fromLatin1(name))) {
            const QString box_name = QString::fromLatin1(name);
            // activated fires when the user picks an entry, not when code refills the box, so the
            // clear() and addItem() calls below do not reach choose().
            connect(b, &QComboBox::activated, this,
                    [this, box_name](int index) { choose(box_name, index); });
        }
    }
    controls_.on(QStringLiteral("cityselbtn"), [this] {
        // The picker answers through a callback that may run after this dialog is gone, so the
        // callback holds a QPointer and gives up when that is null.
        QPointer<SearchCustomerDialog> self(this);
        context_.navigator.open_city_picker(this, [self](const QString& result) {
            if (self == nullptr) return;
            if (auto* e = find_control<QLineEdit>(self->root_, QStringLiteral("key1_1edit")))
                e->setText(result);
        });
    });
    controls_.on(QStringLiteral("savemysearchbtn"), [this] { save(); });
    if (mode_ == Mode::Search)
        controls_.on(QStringLiteral("searchbtn"), [this] { search(); });
    else
        controls_.inert(QStringLiteral("searchbtn"), QStringLiteral("hidden while saving"));
    controls_.on(QStringLiteral("closebtn"), [this] { close(); });
    controls_.connect_buttons(root_, this);
    fill();
}

QWidget* SearchCustomerDialog::control(const QString& name) const {
    return find_control(root_, name);
}

QString SearchCustomerDialog::edit_text(const char* name) const {
    auto* e = find_control<QLineEdit>(root_, QString::fromLatin1(name));
    return e != nullptr ? e->text() : QString();
}

void SearchCustomerDialog::tell(const QString& text) {
    prompter().show_message(this, QStringLiteral("提示"), text);
}

void SearchCustomerDialog::fill() {
    if (auto* type = find_control<QComboBox>(root_, QStringLiteral("msgtypecmb"))) {
        // type_and_city compares the chosen text with these literals, so a changed wording must be
        // changed there too. The first entry stands for all types because it matches neither
        // comparison.
        type->addItems(
            {QStringLiteral("即时信息"), QStringLiteral("即时货源"), QStringLiteral("即时车源")});
        type->setCurrentIndex(0);
    }
    std::vector<std::string> provinces;
    cities_.get_provinces(provinces);
    fill_list(find_control<QListWidget>(root_, QStringLiteral("provlist")), provinces);
    fill_keyword_boxes();
    if (context_.client.get_reference_city() == "扬州") {
        try {
            // These are the cities search() stores after sending, separated by commas; add_unique
            // drops empty pieces and repeats.
            const std::string last = OptionSwitches(context_.db).customer_search();
            auto* chosen = find_control<QListWidget>(root_, QStringLiteral("searchcitylist"));
            for (const std::string& piece : split_keywords(last, ","))
                add_unique(chosen, QString::fromStdString(piece));
        } catch (const CppSQLite3Exception&) {
            // Starts without cities.
        }
    }
    if (mode_ == Mode::Save) {
        if (QWidget* b = control(QStringLiteral("searchbtn"))) b->hide();
        if (auto* b = find_control<QPushButton>(root_, QStringLiteral("savemysearchbtn")))
            b->setText(QStringLiteral("保  存"));
    }
}

void SearchCustomerDialog::fill_keyword_boxes() {
    std::vector<std::string> keys;
    try {
        keys = KeywordHistoryStore::typed_keywords(context_.db).oldest_first();
    } catch (const CppSQLite3Exception&) {
        // Only the clearing entry.
    }
    for (const char* name : {"key1_1", "key1_2"}) {
        auto* b = find_control<QComboBox>(root_, QString::fromLatin1(name));
        if (b == nullptr) continue;
        b->clear();
        // The clearing entry sits on top here, with the keywords below it from oldest to newest.
        // choose() recognises it by its text, not by its position.
        b->addItem(kClearHistory);
        for (const auto& k : keys) b->addItem(QString::fromStdString(k));
    }
}

void SearchCustomerDialog::choose(const QString& combo_name, int index) {
    auto* box = find_control<QComboBox>(root_, combo_name);
    if (box == nullptr || index < 0 || index >= box->count()) return;
    const QString text = box->itemText(index);
    if (text == kClearHistory) {
        if (!clear_keyword_history(this, KeywordHistoryStore::typed_keywords(context_.db))) return;
        box->clear();
        box->addItem(kClearHistory);
        return;
    }
    // The edit's name is derived from the box's: "key1_1" fills "key1_1edit".
    if (auto* e = find_control<QLineEdit>(root_, combo_name + QStringLiteral("edit")))
        e->setText(text);
}

void SearchCustomerDialog::activate(const QString& list_name, int row) {
    auto* l = find_control<QListWidget>(root_, list_name);
    auto* chosen = find_control<QListWidget>(root_, QStringLiteral("searchcitylist"));
    if (l == nullptr || chosen == nullptr || row < 0 || row >= l->count()) return;
    if (l == chosen) {
        // Deleting a QListWidgetItem also takes it out of its list, so no separate removal is
        // needed.
        delete l->item(row);
        return;
    }
    if (list_name != QLatin1String("citylist")) return;
    // The limit is tested before the repeat: with 8 of 8 cities chosen, activating one that is
    // already there brings the message as well.
    if (chosen->count() >= city_limit_) {
        tell(QStringLiteral("最多允许搜%1个城市的信息").arg(city_limit_));
        return;
    }
    add_unique(chosen, l->item(row)->text());
}

bool SearchCustomerDialog::type_and_city(int& type, std::string& city) {
    auto* type_box = find_control<QComboBox>(root_, QStringLiteral("msgtypecmb"));
    const QString t = type_box != nullptr ? type_box->currentText() : QString();
    // The type is set even when the function goes on to return false; the city is written only on
    // success.
    type = t == QStringLiteral("即时货源")   ? notice_type::kCargo
           : t == QStringLiteral("即时车源") ? notice_type::kTrucks
                                             : notice_type::kAll;
    const QStringList chosen =
        list_texts(find_control<QListWidget>(root_, QStringLiteral("searchcitylist")));
    if (chosen.isEmpty()) {
        tell(QStringLiteral("请选择搜索城市"));
        return false;
    }
    // 南京 and 苏州 become "南京,苏州", the form that fill() takes apart again.
    city = chosen.join(QLatin1Char(',')).toStdString();
    return true;
}

void SearchCustomerDialog::search() {
    int type = notice_type::kAll;
    std::string city;
    if (!type_and_city(type, city)) return;
    // Asked with the joined cities before anything is sent or stored; a refusal leaves the dialog
    // open with its input.
    if (!search_allowed_or_told(this, context_.client, city)) return;
    const std::string k1 = edit_text("key1_1edit").toStdString();
    const std::string k2 = edit_text("key1_2edit").toStdString();
    const SearchValues search{type, city, normalise_keywords(k1, KeywordJoin::Bars),
                              normalise_keywords(k2, KeywordJoin::Pluses)};
    // A search that was not sent stays in the editor, and is neither the last one nor
    // in the history.
    if (!send_search_or_told(this, context_.client, search)) return;
    try {
        KeywordHistoryStore keywords = KeywordHistoryStore::typed_keywords(context_.db);
        // The history gets the words as typed, not the normalised forms that were sent, so picking
        // one later puts the typed text back into the edit.
        keywords.remember(k1);
        keywords.remember(k2);
        OptionSwitches(context_.db).set_customer_search(city);
    } catch (const CppSQLite3Exception&) {
        // Conveniences; the search has been sent.
    }
    if (main_window_ != nullptr) post_app_event(main_window_, main_code::kSearchHeader);
    // A separate try from the one above: a failure to store the keywords must not cost the history
    // entry.
    try {
        SearchHistoryStore(context_.db).record(search);
    } catch (const CppSQLite3Exception&) {
        // The search has been sent; only its history entry is missing.
    }
    close();
}

void SearchCustomerDialog::save() {
    int type = notice_type::kAll;
    std::string city;
    if (!type_and_city(type, city)) return;
    const std::string k1 = edit_text("key1_1edit").toStdString();
    const std::string k2 = edit_text("key1_2edit").toStdString();
    // Saving needs at least one keyword, while search() also goes ahead with both edits empty.
    if (k1.empty() && k2.empty()) return tell(QStringLiteral("至少要填写一个关键词"));
    const SearchValues search{type, city, normalise_keywords(k1, KeywordJoin::Bars),
                              normalise_keywords(k2, KeywordJoin::Pluses)};
    try {
        // Search mode leaves the dialog open after its message, so the same values can still be
        // searched; save mode closes it.
        if (mode_ == Mode::Search) {
            FollowedSearchStore(context_.db).follow(search);
        } else {
            SavedSearchStore(context_.db).save(search);
        }
    } catch (const CppSQLite3Exception&) {
        // Returning here keeps the dialog open, so the input is not lost and saving can be tried
        // again.
        tell(QStringLiteral("未能保存：本地数据文件无法写入。"));
        return;
    }
    if (mode_ == Mode::Search) {
        tell(QStringLiteral("保存成功"));
    } else {
        close();
    }
}

}  // namespace kemo
