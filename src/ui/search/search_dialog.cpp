/*
 * Runs the main search dialog: several forms on stacked pages, which gather cities and keywords
 * into SearchValues and send them. The constructor takes the current city, wires the controls
 * through the three route_ methods, and only then fills the lists and boxes. Province lists feed
 * city lists, those feed town lists, and names picked there collect in "keywordlist",
 * "fromcity5list" and "tocity5list". The search_ methods check and join their form's input; all
 * but search_keyword_list hand the result to run(), which sends it, records it, tells the main
 * window and closes the dialog. An unsent search leaves the dialog open.
 */
#include "ui/search/search_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "clientcomm/i_client.h"
#include "clientcomm/sotp_vocabulary.h"
#include "db/cppsqlite3_exception.h"
#include "db/feature_keyword_store.h"
#include "db/followed_search_store.h"
#include "db/keyword_history_store.h"
#include "db/option_switches.h"
#include "db/search_history_store.h"
#include "info/keyword_list.h"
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
#include "ui/widgets/rich_label.h"
#include "ui/window_context.h"

namespace kemo {
namespace {

const QString kClearHistory = QStringLiteral("清除历史记录...");
const QString kSpecialKeywords = QStringLiteral("特殊关键字");
// Offered in place of cities when kSpecialKeywords is the current province. city_selected looks
// the words up by these very texts, so they serve as keys as well as labels.
constexpr const char* kCategories[] = {"货物大类", "货物中类", "货物小类",
                                       "车辆长度", "车辆类型", "地方特色关键字"};
// Added after the cities found for 吉林 in the two city lists; the drop-downs filled by
// combo_province do not get them.
constexpr const char* kJilinExtras[] = {"舒兰", "桦甸", "蛟河", "磐石"};
// Counts the start cities that have an area code, not the pieces typed; see search_start_and_end.
constexpr std::size_t kMaxStartCities = 5;
constexpr int kMaxFromCities = 10;

// The keyword-history drop-downs and the edits they fill.
constexpr std::pair<const char*, const char*> kKeywordBoxes[] = {
    {"keywordcmb", "keywordedit"}, {"historykwcmb", "historykwedit"}, {"key1_1", "key1_1edit"},
    {"key1_2", "key1_2edit"},      {"key2_3", "key2_3edit"},          {"key3_3", "key3_3edit"},
    {"key3_4", "key3_4edit"},      {"key4_1", "key4_1edit"},          {"key4_2", "key4_2edit"},
    {"key4_3", "key4_3edit"},
};
// The drop-downs of typed keywords (keyword_tbl); "historykwcmb" lists the search lists.
constexpr const char* kTypedKeywordBoxes[] = {"keywordcmb", "key1_1", "key1_2",
                                              "key2_3",     "key3_3", "key3_4"};

std::string str(const QString& text) { return text.toStdString(); }

void fill_combo(QComboBox* box, const std::vector<std::string>& entries) {
    if (box == nullptr) return;
    box->clear();
    for (const auto& e : entries) box->addItem(QString::fromStdString(e));
}

}  // namespace

SearchDialog::SearchDialog(WindowContext& context, QWidget* main_window, int page)
    : QDialog(main_window), context_(context), main_window_(main_window) {
    setObjectName(QStringLiteral("SearchDialog"));
    setWindowTitle(QStringLiteral("搜索"));
    root_ = load_layout(QStringLiteral("search_dialog.xml"), this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (root_ != nullptr) box->addWidget(root_);
    setMinimumSize(760, 560);
    // Must precede fill(), which writes this city into the labels and preselects it in the boxes;
    // the keyword searches also run in it.
    current_city_ = context_.client.current_city();
    route_lists();
    route_forms();
    route_aids();
    controls_.connect_buttons(root_, this);
    fill();
    // Other values keep the page the layout starts on. The test also keeps show_page within its
    // array of three names, indexes 0 to 2.
    if (page == 1 || page == 2) show_page(page);
    // Pages switched off in the settings are not offered; the first one left is shown.
    try {
        OptionSwitches options(context_.db);
        auto* opt1 = findChild<QRadioButton*>(QStringLiteral("search1opt"));
        auto* opt2 = findChild<QRadioButton*>(QStringLiteral("search2opt"));
        auto* opt3 = findChild<QRadioButton*>(QStringLiteral("search3opt"));
        // show_search counts the pages from 1, show_page from 0: "search2opt" belongs to
        // show_search(2) and to show_page(1).
        if (!options.show_search(1) && opt1 != nullptr) opt1->hide();
        // isHidden() is asked because the dialog is not on screen yet: it tells whether the button
        // itself was hidden, while isVisible() would be false for every button here.
        if (!options.show_search(2) && opt2 != nullptr) {
            opt2->hide();
        } else if (opt1 != nullptr && opt1->isHidden()) {
            show_page(1);
        }
        // The third page is opened here only when neither earlier one is offered; a button missing
        // from the layout counts as not offered.
        if (!options.show_search(3) && opt3 != nullptr) {
            opt3->hide();
        } else if ((opt1 == nullptr || opt1->isHidden()) && (opt2 == nullptr || opt2->isHidden())) {
            show_page(2);
        }
    } catch (const CppSQLite3Exception&) {
        // Every page is offered.
    }
}

QWidget* SearchDialog::control(const QString& name) const { return find_control(root_, name); }
QComboBox* SearchDialog::combo(const char* name) const {
    return find_control<QComboBox>(root_, QString::fromLatin1(name));
}
QLineEdit* SearchDialog::edit(const char* name) const {
    return find_control<QLineEdit>(root_, QString::fromLatin1(name));
}
QListWidget* SearchDialog::list(const char* name) const {
    return find_control<QListWidget>(root_, QString::fromLatin1(name));
}
// A missing edit reads as an empty one, so the forms treat both alike.
QString SearchDialog::edit_text(const char* name) const {
    QLineEdit* e = edit(name);
    return e != nullptr ? e->text() : QString();
}
void SearchDialog::tell(const QString& text) {
    prompter().show_message(this, QStringLiteral("提示"), text);
}

int SearchDialog::page() const {
    auto* pages = find_control<QStackedWidget>(root_, QStringLiteral("switch"));
    return pages != nullptr ? pages->currentIndex() : 0;
}

// The page must be 0, 1 or 2, since it indexes names unchecked. Checking the button already
// switches the stack through its toggled handler; the second step covers a button that is missing
// or was checked before, when no toggled signal comes.
void SearchDialog::show_page(int page) {
    const char* names[] = {"search1opt", "search2opt", "search3opt"};
    if (auto* opt = findChild<QRadioButton*>(QString::fromLatin1(names[page])))
        opt->setChecked(true);
    if (auto* pages = find_control<QStackedWidget>(root_, QStringLiteral("switch")))
        pages->setCurrentIndex(page);
}

void SearchDialog::fill() {
    const QString city = QString::fromStdString(current_city_);
    auto set = [this](const char* name, const QString& markup) {
        if (auto* l = find_control<CRichLabel>(root_, QString::fromLatin1(name)))
            l->setText(markup);
    };
    set("txtusercity1", QStringLiteral("{f 微软雅黑 13} 从【%1】出发{/f}").arg(city));
    set("txtusercity2",
        QStringLiteral("{f 微软雅黑 13}出发搜：从这里您可以搜索到从[%1]至全国的全部出发信息{/f}")
            .arg(city));
    set("txtusercity3", QStringLiteral("{f 微软雅黑 13} %1{/f}").arg(city));
    set("txtusercity4",
        QStringLiteral("{f 微软雅黑 13}回程搜：从这里您可以搜索到全国其它城市回[%1]的全部信息{/f}")
            .arg(city));
    set("txtusercity5", QStringLiteral("{f 微软雅黑 13} %1{/f}").arg(city));

    std::vector<std::string> provinces;
    cities_.get_provinces(provinces);
    // Only "provlist" gets the special entry, and route_lists accordingly passes with_categories
    // as true for that list alone.
    std::vector<std::string> with_special{str(kSpecialKeywords)};
    with_special.insert(with_special.end(), provinces.begin(), provinces.end());
    fill_list(list("provlist"), with_special);
    fill_list(list("prov5list"), provinces);
    fill_combo(combo("key2_1"), provinces);
    std::vector<std::string> with_country{"全国"};
    with_country.insert(with_country.end(), provinces.begin(), provinces.end());
    fill_combo(combo("key3_1"), with_country);
    const QString own_province =
        QString::fromStdString(std::string(cities_.find_province(current_city_)));
    // The order matters in this loop: the province must be set before combo_province fills the
    // city box from it, and the city can be looked up only in the filled box. combo_province is
    // called directly because setCurrentIndex does not emit activated.
    for (const auto& [province, city_box] : {std::pair{"key2_1", "key2_2"}, {"key3_1", "key3_2"}}) {
        QComboBox* p = combo(province);
        QComboBox* c = combo(city_box);
        if (p == nullptr || c == nullptr) continue;
        const int at = p->findText(own_province);
        if (at >= 0) p->setCurrentIndex(at);
        combo_province(p, c, std::string_view(province) == "key3_1");
        const int city_at = c->findText(city);
        if (city_at >= 0) c->setCurrentIndex(city_at);
    }
    fill_keyword_histories();
    // The first read that throws skips the ones after it; what was filled before it stays.
    try {
        const RecentSearchValues recent = SearchHistoryStore(context_.db).recent_values();
        fill_combo(combo("key4_1"), recent.cities);
        fill_combo(combo("key4_2"), recent.key1s);
        fill_combo(combo("key4_3"), recent.key2s);
        if (OptionSwitches(context_.db).save_search1_key()) {
            // search_keyword_list remembers its list joined with bars, so "南京|苏州" comes back here
            // as two entries.
            if (auto newest = KeywordHistoryStore::search_lists(context_.db).newest()) {
                for (const std::string& piece : split_keywords(*newest, "|"))
                    add_unique(list("keywordlist"), QString::fromStdString(piece));
            }
        }
        if (context_.client.get_reference_city() == "扬州") {
            // These are the cities SearchCustomerDialog stores after sending a search; here they
            // become start cities.
            const std::string cities = OptionSwitches(context_.db).customer_search();
            for (const std::string& piece : split_keywords(cities, ","))
                add_unique(list("fromcity5list"), QString::fromStdString(piece));
        }
    } catch (const CppSQLite3Exception&) {
        // The boxes start empty.
    }
}

void SearchDialog::fill_keyword_histories() {
    std::vector<std::string> typed, lists;
    try {
        typed = KeywordHistoryStore::typed_keywords(context_.db).newest_first();
        lists = KeywordHistoryStore::search_lists(context_.db).newest_first();
    } catch (const CppSQLite3Exception&) {
        // Only the clearing entry is offered.
    }
    for (const char* name : kTypedKeywordBoxes) {
        fill_combo(combo(name), typed);
        // The clearing entry goes below the words, which run from newest to oldest; choose() finds
        // it by its text.
        if (QComboBox* b = combo(name)) b->addItem(kClearHistory);
    }
    // The stored bars become commas for display: "南京|苏州" is offered as "南京,苏州". add_pieces_of
    // splits at the commas again once the entry is in "historykwedit".
    for (std::string& entry : lists) std::replace(entry.begin(), entry.end(), '|', ',');
    fill_combo(combo("historykwcmb"), lists);
    if (QComboBox* b = combo("historykwcmb")) b->addItem(kClearHistory);
}

// An entry is either the clearing command, which empties a history, or a text copied into the edit
// that kKeywordBoxes pairs with the box. The "key4_" boxes have no clearing entry, as fill() gives
// them recent search values only.
void SearchDialog::choose(const QString& combo_name, int index) {
    auto* box = find_control<QComboBox>(root_, combo_name);
    if (box == nullptr || index < 0 || index >= box->count()) return;
    const QString text = box->itemText(index);
    if (text == kClearHistory) {
        const bool lists = combo_name == QLatin1String("historykwcmb");
        if (!clear_keyword_history(this, lists ? KeywordHistoryStore::search_lists(context_.db)
                                               : KeywordHistoryStore::typed_keywords(context_.db)))
            return;
        if (lists) {
            box->clear();
            box->addItem(kClearHistory);
        } else {
            // The typed keywords are shared by six boxes, so all of them are emptied, not just the
            // one used.
            for (const char* name : kTypedKeywordBoxes) {
                if (QComboBox* b = combo(name)) {
                    b->clear();
                    b->addItem(kClearHistory);
                }
            }
        }
        return;
    }
    for (const auto& [name, edit_name] : kKeywordBoxes) {
        if (combo_name == QLatin1String(name)) {
            if (QLineEdit* e = edit(edit_name)) e->setText(text);
        }
    }
}

void SearchDialog::route_lists() {
    // The handler passes the list's name, and activate() chooses the target list from it; a list
    // whose name activate() does not know is styled but does nothing when activated.
    for (QListWidget* l : findChildren<QListWidget*>()) {
        style_pick_list(l);
        const QString name = l->objectName();
        connect(l, &QListWidget::itemActivated, this,
                [this, l, name](QListWidgetItem* item) { activate(name, l->row(item)); });
    }
    if (QListWidget* p = list("provlist")) {
        // The signal's row is ignored: province_selected reads the current item itself, so the
        // case of no current province is handled in one place.
        connect(p, &QListWidget::currentRowChanged, this, [this] {
            province_selected(list("provlist"), list("citylist"), list("townlist"), true);
        });
    }
    if (QListWidget* c = list("citylist")) {
        connect(c, &QListWidget::currentRowChanged, this,
                [this] { city_selected(list("provlist"), list("citylist"), list("townlist")); });
    }
    if (QListWidget* p = list("prov5list")) {
        connect(p, &QListWidget::currentRowChanged, this, [this] {
            province_selected(list("prov5list"), list("city5list"), list("town5list"), false);
        });
    }
    if (QListWidget* c = list("city5list")) {
        connect(c, &QListWidget::currentRowChanged, this,
                [this] { city_selected(list("prov5list"), list("city5list"), list("town5list")); });
    }
    if (QComboBox* p = combo("key2_1")) {
        connect(p, &QComboBox::activated, this,
                [this] { combo_province(combo("key2_1"), combo("key2_2"), false); });
    }
    // Passing true asks for a whole-province entry on top, which search_departures understands;
    // the return-trip box has none.
    if (QComboBox* p = combo("key3_1")) {
        connect(p, &QComboBox::activated, this,
                [this] { combo_province(combo("key3_1"), combo("key3_2"), true); });
    }
    for (const auto& [name, edit_name] : kKeywordBoxes) {
        if (QComboBox* b = combo(name)) {
            const QString box_name = QString::fromLatin1(name);
            connect(b, &QComboBox::activated, this,
                    [this, box_name](int index) { choose(box_name, index); });
        }
    }
    const char* options[] = {"search1opt", "search2opt", "search3opt"};
    for (int page = 0; page < 3; ++page) {
        if (auto* opt = findChild<QRadioButton*>(QString::fromLatin1(options[page]))) {
            connect(opt, &QRadioButton::toggled, this, [this, page](bool on) {
                // toggled also comes when a button is switched off; acting on it could bring back
                // the page being left.
                if (!on) return;
                if (auto* pages = find_control<QStackedWidget>(root_, QStringLiteral("switch")))
                    pages->setCurrentIndex(page);
            });
        }
    }
}

void SearchDialog::province_selected(QListWidget* provinces, QListWidget* cities,
                                     QListWidget* towns, bool with_categories) {
    if (provinces == nullptr || cities == nullptr) return;
    // The towns belong to the city chosen before, so they go even when the new province brings no
    // cities.
    if (towns != nullptr) towns->clear();
    const QString province =
        provinces->currentItem() != nullptr ? provinces->currentItem()->text() : QString();
    std::vector<std::string> names;
    if (with_categories && province == kSpecialKeywords) {
        names.assign(std::begin(kCategories), std::end(kCategories));
    } else {
        cities_.get_cities(str(province), names);
        if (province == QLatin1String("吉林"))
            names.insert(names.end(), std::begin(kJilinExtras), std::end(kJilinExtras));
    }
    fill_list(cities, names);
}

void SearchDialog::city_selected(QListWidget* provinces, QListWidget* cities, QListWidget* towns) {
    if (cities == nullptr || towns == nullptr) return;
    // Cleared before the item is checked, so having no current city means an empty town list.
    towns->clear();
    QListWidgetItem* item = cities->currentItem();
    if (item == nullptr) return;
    const std::string city = str(item->text());
    std::vector<std::string> words;
    const QListWidgetItem* province = provinces != nullptr ? provinces->currentItem() : nullptr;
    // Under the special entry the "cities" are categories, and the town list shows their keywords
    // instead of towns.
    if (province != nullptr && province->text() == kSpecialKeywords) {
        // This category's words come from the database, the other categories' from CKeyWordList; a
        // failed read shows an empty list.
        if (city == CKeyWordList::kLocalKeywordCategory) {
            try {
                words = FeatureKeywordStore(context_.db).words();
            } catch (const CppSQLite3Exception&) {
                // No own words.
            }
        } else {
            CKeyWordList vocabulary;
            vocabulary.get_phrases(city, words, true);
            // A category is looked up among the phrases first; the goods are tried only when that
            // gives nothing.
            if (words.empty()) vocabulary.get_goods(city, words, true);
        }
    } else {
        cities_.get_towns(city, words);
    }
    fill_list(towns, words);
}

void SearchDialog::combo_province(QComboBox* province, QComboBox* city, bool whole_province) {
    if (province == nullptr || city == nullptr) return;
    std::vector<std::string> names;
    cities_.get_cities(str(province->currentText()), names);
    // A province with cities gets "全省" on top, so that search_departures can widen to all of them;
    // one without any gets "全国" as its single entry.
    if (whole_province) names.insert(names.begin(), names.empty() ? "全国" : "全省");
    fill_combo(city, names);
    city->setCurrentIndex(city->count() > 0 ? 0 : -1);
}

// What happens depends on the list: the three collecting lists drop the entry, "city5list" and
// "town5list" add it to the destinations, and "provlist", "citylist" and "townlist" add it to
// "keywordlist". "prov5list" matches none of these, so activating a province there has no effect.
void SearchDialog::activate(const QString& list_name, int row) {
    auto* l = find_control<QListWidget>(root_, list_name);
    if (l == nullptr || !l->isEnabled() || row < 0 || row >= l->count()) return;
    const QString text = l->item(row)->text();
    if (list_name == QLatin1String("keywordlist") || list_name == QLatin1String("fromcity5list") ||
        list_name == QLatin1String("tocity5list")) {
        delete l->item(row);
    } else if (list_name == QLatin1String("city5list") || list_name == QLatin1String("town5list")) {
        add_unique(list("tocity5list"), text);
    } else if (list_name == QLatin1String("provlist") || list_name == QLatin1String("citylist") ||
               list_name == QLatin1String("townlist")) {
        add_unique(list("keywordlist"), text);
    }
}

void SearchDialog::add_pieces_of(const QString& edit_name, bool remember_text) {
    const QString text = find_control<QLineEdit>(root_, edit_name) != nullptr
                             ? find_control<QLineEdit>(root_, edit_name)->text()
                             : QString();
    // Whatever separators normalise_keywords turns into commas become entry boundaries, and
    // add_unique drops empty pieces and repeats.
    for (const std::string& piece :
         split_keywords(normalise_keywords(str(text), KeywordJoin::Commas), ","))
        add_unique(list("keywordlist"), QString::fromStdString(piece));
    // Remembers the text as typed, in one piece, not the separate entries.
    if (remember_text) remember(text);
}

void SearchDialog::pick_cities_into(const QString& edit_name) {
    // The callback may come after the dialog is destroyed and then finds self null. Otherwise the
    // picker's result replaces what the edit held.
    QPointer<SearchDialog> self(this);
    context_.navigator.open_city_picker(this, [self, edit_name](const QString& result) {
        if (self == nullptr) return;
        if (auto* e = find_control<QLineEdit>(self->root_, edit_name)) e->setText(result);
    });
}

void SearchDialog::route_aids() {
    controls_.on(QStringLiteral("addbtn"), [this] {
        // Goes from the narrowest list to the widest, and the return after the first hit adds one
        // name: with a town and its city both selected, the town is taken.
        for (const char* name : {"townlist", "citylist", "provlist"}) {
            const QString text = selected_text(list(name));
            if (text.isEmpty()) continue;
            add_unique(list("keywordlist"), text);
            return;
        }
    });
    controls_.on(QStringLiteral("addallcitybtn"), [this] {
        for (const QString& t : list_texts(list("citylist"))) add_unique(list("keywordlist"), t);
    });
    controls_.on(QStringLiteral("addalltownbtn"), [this] {
        for (const QString& t : list_texts(list("townlist"))) add_unique(list("keywordlist"), t);
    });
    controls_.on(QStringLiteral("addhistorykwbtn"),
                 [this] { add_pieces_of(QStringLiteral("historykwedit"), false); });
    controls_.on(QStringLiteral("addmykeybtn"),
                 [this] { add_pieces_of(QStringLiteral("keywordedit"), true); });
    controls_.on(QStringLiteral("delbtn"), [this] {
        QListWidget* l = list("keywordlist");
        if (l != nullptr && !l->selectedItems().isEmpty()) delete l->selectedItems().front();
    });
    controls_.on(QStringLiteral("clearbtn"), [this] {
        if (QListWidget* l = list("keywordlist")) l->clear();
    });
    // With nothing selected, selected_text gives an empty text, which add_unique refuses.
    controls_.on(QStringLiteral("selprov5btn"),
                 [this] { add_unique(list("fromcity5list"), selected_text(list("prov5list"))); });
    controls_.on(QStringLiteral("selcity5btn"),
                 [this] { add_unique(list("fromcity5list"), selected_text(list("city5list"))); });
    controls_.on(QStringLiteral("addallcity5btn"), [this] {
        for (const QString& t : list_texts(list("city5list"))) add_unique(list("tocity5list"), t);
    });
    controls_.on(QStringLiteral("addalltown5btn"), [this] {
        for (const QString& t : list_texts(list("town5list"))) add_unique(list("tocity5list"), t);
    });
    const std::pair<const char*, std::vector<const char*>> clears[] = {
        {"clear1btn", {"key1_1edit", "key1_2edit"}}, {"clear2btn", {"key2_3edit"}},
        {"clear3btn", {"key3_3edit", "key3_4edit"}}, {"clearstartcitybtn", {"key4_1edit"}},
        {"clearendcitybtn", {"key4_2edit"}},
    };
    for (const auto& [button, edits] : clears) {
        // The lambda outlives this method, so it takes its own copy of the names; the pointers
        // inside stay valid because they point to string literals.
        const std::vector<const char*> names = edits;
        controls_.on(QString::fromLatin1(button), [this, names] {
            for (const char* n : names) {
                if (QLineEdit* e = edit(n)) e->clear();
            }
        });
    }
    const std::pair<const char*, const char*> pickers[] = {{"cityselbtn", "key1_1edit"},
                                                           {"citysel3btn", "key3_3edit"},
                                                           {"startcitybtn", "key4_1edit"},
                                                           {"endcitybtn", "key4_2edit"}};
    for (const auto& [button, target] : pickers) {
        const QString edit_name = QString::fromLatin1(target);
        controls_.on(QString::fromLatin1(button),
                     [this, edit_name] { pick_cities_into(edit_name); });
    }
    controls_.on(QStringLiteral("closebtn"), [this] { close(); });
}

void SearchDialog::route_forms() {
    controls_.on(QStringLiteral("search1btn"), [this] { search_keyword_list(); });
    controls_.on(QStringLiteral("search2_1btn"), [this] { search_keywords(); });
    controls_.on(QStringLiteral("search2_2btn"), [this] { search_return_trip(); });
    controls_.on(QStringLiteral("search2_3btn"), [this] { search_departures(); });
    controls_.on(QStringLiteral("search3_1btn"), [this] { search_start_and_end(); });
    controls_.on(QStringLiteral("search5btn"), [this] { search_many_cities(); });
    // The two saving buttons reuse the forms of "search1btn" and "search5btn": the same input is
    // stored as the followed search instead of being sent.
    controls_.on(QStringLiteral("savemysearch1btn"), [this] { save_keyword_list(); });
    controls_.on(QStringLiteral("savemysearch3btn"), [this] { save_many_cities(); });
}

void SearchDialog::remember(const QString& keyword) {
    try {
        KeywordHistoryStore::typed_keywords(context_.db).remember(str(keyword));
    } catch (const CppSQLite3Exception&) {
        // Remembering is a convenience; the search goes on.
    }
}

// Everything after the sending depends on it: the history entry, the event to the main window and
// the closing happen only for a search that went out.
void SearchDialog::run(const SearchValues& search, bool always_record) {
    // A search that was not sent stays with its form, so that it can be sent again.
    if (!send_search_or_told(this, context_.client, search)) return;
    try {
        SearchHistoryStore history(context_.db);
        always_record ? history.record_from_form(search) : history.record(search);
    } catch (const CppSQLite3Exception&) {
        // The search has been sent; only its history entry is missing.
    }
    if (main_window_ != nullptr) post_app_event(main_window_, main_code::kSearchHeader);
    close();
}

// Has its own sending steps rather than using run(), because it also remembers the list itself.
// search.key1 is remembered with its bars, which fill() and fill_keyword_histories rely on.
void SearchDialog::search_keyword_list() {
    const QStringList items = list_texts(list("keywordlist"));
    if (items.isEmpty()) return tell(QStringLiteral("请至少添加一个关键字"));
    const SearchValues search{notice_type::kAll, current_city_, str(items.join(QLatin1Char('|'))),
                              ""};
    if (!send_search_or_told(this, context_.client, search)) return;
    try {
        SearchHistoryStore(context_.db).record_from_form(search);
        KeywordHistoryStore::search_lists(context_.db).remember(search.key1);
    } catch (const CppSQLite3Exception&) {
        // The search has been sent; only its history entries are missing.
    }
    if (main_window_ != nullptr) post_app_event(main_window_, main_code::kSearchHeader);
    close();
}

void SearchDialog::search_keywords() {
    const QString k1 = edit_text("key1_1edit"), k2 = edit_text("key1_2edit");
    if (k1.isEmpty() && k2.isEmpty()) return tell(QStringLiteral("请至少输入一个城市或关键字"));
    // Remembered as typed and before sending, so the words stay in the history even when the
    // search is not sent.
    remember(k1);
    remember(k2);
    run({notice_type::kAll, current_city_, normalise_keywords(str(k1), KeywordJoin::Bars),
         normalise_keywords(str(k2), KeywordJoin::Pluses)},
        true);
}

// The current city goes in as the first keyword and the typed words become the second, joined with
// Bars where the other forms with a second keyword use Pluses.
void SearchDialog::search_return_trip() {
    const std::string city = combo("key2_2") != nullptr ? str(combo("key2_2")->currentText()) : "";
    const QString words = edit_text("key2_3edit");
    if (!search_allowed_or_told(this, context_.client, city)) return;
    // Comes after the permission check, so a refused search leaves its words out of the history.
    remember(words);
    // A return trip: notices from the chosen city that name the current one.
    run({notice_type::kAll, city, current_city_, normalise_keywords(str(words), KeywordJoin::Bars)},
        true);
}

void SearchDialog::search_departures() {
    const QString province = combo("key3_1") != nullptr ? combo("key3_1")->currentText() : "";
    const QString city_box = combo("key3_2") != nullptr ? combo("key3_2")->currentText() : "";
    const QString a = edit_text("key3_3edit"), b = edit_text("key3_4edit");
    remember(a);
    remember(b);
    std::string city;
    if (province == QStringLiteral(" 全国")) {
        city.clear();
    } else if (city_box == QStringLiteral("全省")) {
        std::vector<std::string> names;
        cities_.get_cities(str(province), names);
        // Names every city of the province, with a comma from the second one on: cities A, B and C
        // give "A,B,C".
        for (const auto& n : names) city += (city.empty() ? "" : ",") + n;
    } else {
        city = str(city_box);
    }
    if (!search_allowed_or_told(this, context_.client, city)) return;
    run({notice_type::kAll, city, normalise_keywords(str(a), KeywordJoin::Bars),
         normalise_keywords(str(b), KeywordJoin::Pluses)},
        true);
}

void SearchDialog::search_start_and_end() {
    const QString starts = edit_text("key4_1edit"), ends = edit_text("key4_2edit");
    if (starts.isEmpty()) return tell(QStringLiteral("出发城市不能为空"));
    if (ends.isEmpty()) return tell(QStringLiteral("到达城市不能为空"));
    const std::vector<std::string> pieces =
        split_keywords(normalise_keywords(str(starts), KeywordJoin::Commas), ",");
    // Counts what was typed, recognised or not, and only informs; the search goes on.
    if (pieces.size() > kMaxStartCities) {
        tell(QStringLiteral("出发城市最多搜索5个城市，多于5个城市的只能搜索前5个城市的信息"));
    }
    std::string city;
    std::size_t taken = 0;
    for (const std::string& piece : pieces) {
        if (taken == kMaxStartCities) break;
        // Only a piece with an area code uses up a place: of seven pieces with the second unknown,
        // the first, third, fourth, fifth and sixth are taken and the seventh is left out.
        if (cities_.get_area_code(piece).empty()) continue;
        // taken++ yields the old value: 0 for the first city, which gets no comma, then 1 and up
        // for the others, which do.
        city += (taken++ == 0 ? "" : ",") + piece;
    }
    if (taken == 0) return tell(QStringLiteral("出发城市不符合条件，请选择或输入正确的出发城市"));
    if (!search_allowed_or_told(this, context_.client, city)) return;
    run({notice_type::kAll, city, normalise_keywords(str(ends), KeywordJoin::Bars),
         normalise_keywords(str(edit_text("key4_3edit")), KeywordJoin::Pluses)},
        true);
}

// Fills both texts in any case; false tells only that no start city was chosen. The words may be
// empty even on success.
bool SearchDialog::many_cities(std::string& city, std::string& words) {
    const QStringList from = list_texts(list("fromcity5list"));
    if (from.size() > kMaxFromCities) {
        tell(QStringLiteral("您最多能搜索10个出发城市的信息，多于10个的城市将被忽略"));
    }
    // Of 12 start cities, the first 10 in list order are used and the last 2 dropped.
    city = str(from.mid(0, kMaxFromCities).join(QLatin1Char(',')));
    QString t;
    // Each destination brings its own bar, so without typed words one is left over at the end: 上海
    // and 杭州 give "上海|杭州|", chopped to "上海|杭州". With 钢材 typed the result is "上海|杭州|钢材".
    for (const QString& to : list_texts(list("tocity5list"))) t += to + QLatin1Char('|');
    t += edit_text("keyword5edit");
    if (t.endsWith(QLatin1Char('|'))) t.chop(1);
    words = str(t);
    if (from.isEmpty()) {
        tell(QStringLiteral("请至少选择一个出发城市"));
        return false;
    }
    return true;
}

void SearchDialog::search_many_cities() {
    std::string city, words;
    if (!many_cities(city, words)) return;
    remember(QString::fromStdString(words));
    if (!search_allowed_or_told(this, context_.client, city)) return;
    run({notice_type::kAll, city, normalise_keywords(words, KeywordJoin::Bars), ""}, true);
}

void SearchDialog::save_keyword_list() {
    const QStringList items = list_texts(list("keywordlist"));
    if (items.isEmpty()) return tell(QStringLiteral("请至少添加一个关键字"));
    try {
        // Stores the same values that search_keyword_list would send; the dialog stays open
        // whether or not this succeeds.
        FollowedSearchStore(context_.db)
            .follow({notice_type::kAll, current_city_, str(items.join(QLatin1Char('|'))), ""});
    } catch (const CppSQLite3Exception&) {
        tell(QStringLiteral("未能保存：本地数据文件无法写入。"));
    }
}

void SearchDialog::save_many_cities() {
    std::string city, words;
    if (!many_cities(city, words)) return;
    // The cities are checked before saving just as before sending, so a set that is refused is not
    // stored.
    if (!search_allowed_or_told(this, context_.client, city)) return;
    try {
        FollowedSearchStore(context_.db)
            .follow({notice_type::kAll, city, normalise_keywords(words, KeywordJoin::Bars), ""});
    } catch (const CppSQLite3Exception&) {
        tell(QStringLiteral("未能保存：本地数据文件无法写入。"));
    }
}

}  // namespace kemo
