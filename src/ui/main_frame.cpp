/*
 * Runs a main window: it loads a layout, binds the controls by object name and turns client
 * messages into list rows, counters and dialogs. on_message changes no control itself; it posts
 * application events, and the handlers set up in wire_events do the work on the window. A new city
 * is asked for with CityChange, and the count that comes back resets the list before rows are put
 * in it. The ordinary window has separate live and search lists, while the alternate one shows
 * both kinds in master_ and switches with search_mode_. Layouts differ in their controls, so a
 * lookup by name may give null and is tested before use.
 */
#include "ui/main_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "clientcomm/i_client.h"
#include "clientcomm/response.h"
#include "clientcomm/sotp_vocabulary.h"
#include "db/cppsqlite3_db.h"
#include "db/cppsqlite3_exception.h"
#include "db/cppsqlite3_query.h"
#include "db/display_settings.h"
#include "db/option_switches.h"
#include "info/block_list.h"
#include "info/information_record.h"
#include "ui/app_event.h"
#include "ui/block_list_link.h"
#include "ui/login_dialog.h"
#include "ui/message_element.h"
#include "ui/message_list.h"
#include "ui/prompter.h"
#include "ui/rich_label.h"
#include "ui/skin_loader.h"
#include "ui/web_link.h"

namespace kemo {
namespace {

// Codes of the window's application events.
enum Code : int {
    kApplyDisplaySettings = 103,
    // The place codes carry a row that goes to the line number in its own record; the append codes
    // carry one that goes after the rows already there.
    kPlaceLive = 1000,
    kAppendLive = 1001,
    kPlaceSearch = 1002,
    kAppendSearch = 1003,
    // The count codes carry a new total in the event's value and start a list afresh with it.
    kLiveCount = 1004,
    kSearchCount = 1005,
    kLoggedInElsewhere = 1006,
    kServerLogout = 1007,
    kServiceNotice = 1008,
    kReloginWindow = 1010,
    kReloginResult = 1012,
};

const QString kCaption = QStringLiteral("提示");
const QString kOfflineCaption = QStringLiteral("下线通知");

// Main windows alive: the last one to go ends the event loop.
int g_main_windows = 0;

QString counter_text(int count) {
    return QStringLiteral("{f 微软雅黑 13}共%1条信息{/f}").arg(count);
}
QString search_counter_text(int count) {
    return QStringLiteral("{f 微软雅黑 13} 共%1条信息{/f}").arg(count);
}

// Keeps the low 24 bits, so an alpha byte or a sign is dropped: -1 becomes 0xFFFFFF.
std::uint32_t rgb(int value) { return static_cast<std::uint32_t>(value) & 0xFFFFFFu; }

}  // namespace

// Compares the whole name, so any city not listed here, and an empty name too, gets the common
// layout. The alternate window does not ask, as its layout is fixed in build.
QString MainFrame::layout_for(const std::string& reference_city) {
    if (reference_city == "太原" || reference_city == "连云港" || reference_city == "运城") {
        return QStringLiteral("main_frame_SX.xml");
    }
    if (reference_city == "扬州") return QStringLiteral("main_frame_YZ.xml");
    return QStringLiteral("main_frame.xml");
}

MainFrame::MainFrame(IClient& client, CppSQLite3DB& db, QWidget* parent)
    : QWidget(parent),
      client_(client),
      db_(db),
      alternate_(false),
      reference_city_(client.get_reference_city()) {
    build(parent);
}

// The last argument only selects this overload. alternate_ has to be set before build runs,
// because the layout, the object name and the names of several controls depend on it.
MainFrame::MainFrame(IClient& client, CppSQLite3DB& db, QWidget* parent, Alternate)
    : QWidget(parent),
      client_(client),
      db_(db),
      alternate_(true),
      reference_city_(client.get_reference_city()) {
    build(parent);
}

void MainFrame::build(QWidget*) {
    // Counted here for both constructors and taken back in the destructor. When a new window opens
    // before the old one has gone, the count runs 1, 2, 1 and the event loop goes on; it ends when
    // the count reaches 0.
    ++g_main_windows;
    // Closing also deletes the window, by way of a deferred delete, so a slot that calls close can
    // still finish. The window therefore has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(alternate_ ? QStringLiteral("MainFrameHN") : QStringLiteral("MainFrame"));
    setWindowTitle(QStringLiteral("Tarvo2016"));
    layout_name_ = alternate_ ? QStringLiteral("main_frame_HN.xml") : layout_for(reference_city_);
    root_ = load_layout(layout_name_, this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (root_ != nullptr) box->addWidget(root_);
    master_ = find_control<CMessageListUI>(root_, QStringLiteral("Master"));
    // The alternate window looks up no second list: its search results go into master_ while
    // search_mode_ is set.
    if (!alternate_) search_ = find_control<CMessageListUI>(root_, QStringLiteral("Search"));
    tree_ = find_control<QTreeWidget>(
        root_, alternate_ ? QStringLiteral("citylist") : QStringLiteral("gamelist"));
    if (tree_ != nullptr) {
        connect(tree_, &QTreeWidget::itemClicked, this,
                [this](QTreeWidgetItem* item, int) { tree_item_clicked(item); });
    }
    for (QPushButton* button :
         root_ != nullptr ? root_->findChildren<QPushButton*>() : QList<QPushButton*>{}) {
        // The name is captured by value, so click receives the name the button had when the window
        // was built.
        QString name = button->objectName();
        connect(button, &QPushButton::clicked, this, [this, name] { click(name); });
    }
    for (CMessageListUI* list : {master_, search_}) {
        if (list == nullptr) continue;
        // Blocked publishers are blocked in every list, and a change shows at once.
        link_block_list(*list, BlockList::shared(db_));
        connect(list, &CMessageListUI::notify, this,
                [this, list](const QString& type, int first, int, CMessageElementUI* row) {
                    // The first number of the signal has two meanings: for "link" it is the index
                    // of a link within the row, for "getpagemsg" it is passed on to the history or
                    // the search request, depending on which list asked.
                    if (type == QLatin1String("link")) {
                        open_row_link(row, first);
                        return;
                    }
                    if (type != QLatin1String("getpagemsg")) return;
                    if (list == master_) {
                        client_.GetHistoryMsg(first);
                    } else {
                        client_.SearchPageMsg(first);
                    }
                });
    }
    if (auto* province = find_control<QComboBox>(root_, QStringLiteral("provcmb"))) {
        connect(province, &QComboBox::currentTextChanged, this, [this](const QString& name) {
            auto* city_box = find_control<QComboBox>(root_, QStringLiteral("citycmb"));
            if (city_box == nullptr) return;
            std::vector<std::string> names;
            cities_.get_cities(name.toStdString(), names);
            std::string current = client_.current_city();
            auto it = std::find(names.begin(), names.end(), current);
            // Moves the current city to the front and keeps the order of the rest: with A, B, C, D
            // and C current the box shows C, A, B, D. When the current city belongs to another
            // province the order stays as it is.
            if (it != names.end()) std::rotate(names.begin(), it, it + 1);
            city_box->clear();
            for (const auto& city : names) city_box->addItem(QString::fromStdString(city));
        });
    }
    wire_events();
    // Messages can reach on_message from here on, and initialise posts an event and asks for a
    // city, so the lists and the dispatcher have to be in place before this line.
    registered_ = client_.add_handler(this);
    initialise();
}

MainFrame::~MainFrame() {
    // The handler must be gone before the window's members are.
    retire();
    // Counts down after retire, so the client has already let go of the window when the loop is
    // told to end.
    if (--g_main_windows == 0) QCoreApplication::quit();
}

QWidget* MainFrame::control(const QString& name) const { return find_control(root_, name); }

LoginDialog* MainFrame::relogin_window() const { return relogin_.data(); }

// Does nothing when the layout has no such label, which lets callers name controls that some
// layouts leave out.
void MainFrame::set_label(const QString& name, const QString& markup, bool fixed_width) {
    auto* label = find_control<CRichLabel>(root_, name);
    if (label == nullptr) return;
    label->setText(markup);
    if (fixed_width) label->setFixedWidth(100);
}

// Fills the controls from the database and the session. The city request goes out in the middle,
// but its answer is handled as an event, so the settings made after it need not be finished first.
void MainFrame::initialise() {
    if (!alternate_) {
        apply_background(QStringLiteral("bg0.png"));
        set_label(QStringLiteral("title_text"),
                  QStringLiteral("{f 微软雅黑 14}{c #FFFFFF}货运信息交换{/c}{/f}"), false);
        set_label(QStringLiteral("txtcurcitynotify"),
                  QStringLiteral("{f 微软雅黑 13}城市(区号){/f}"), false);
        set_label(QStringLiteral("txtsearchcounter"), search_counter_text(search_count_), false);
    }
    std::string title;
    try {
        // Only the row with the highest id is read. With an empty table or a failing database the
        // title stays empty, and the label keeps the caption from the layout.
        CppSQLite3Query q = db_.exec_query("select * from Account_tbl order by id desc");
        if (!q.eof()) {
            sound_switch_ = q.get_int_field("isplaysound");
            title = q.get_string_field("maintitle");
        }
    } catch (const CppSQLite3Exception&) {
    }
    if (!title.empty()) {
        set_label(QStringLiteral("MainTitle"),
                  QStringLiteral("{f 微软雅黑 14}{c #FFFFFFFF}%1{/c}{/f}")
                      .arg(QString::fromStdString(title)),
                  false);
    }
    read_highlight_keywords();
    if (master_ != nullptr) master_->set_show_front(false);
    std::string user_type = client_.get_user_type();
    // The last character of the user type decides: "102" gives 1, "103" gives 0. The test for an
    // empty type has to come first, since back() on an empty string is undefined.
    int phone_mode =
        (!user_type.empty() && (user_type.back() == '2' || user_type.back() == '4')) ? 1 : 0;
    for (CMessageListUI* list : {master_, search_}) {
        if (list == nullptr) continue;
        list->set_phone_mode(phone_mode);
        list->set_reference_city(reference_city_);
    }
    if (!alternate_) {
        set_label(QStringLiteral("txtusername"), QString::fromStdString(client_.get_account()),
                  false);
    }
    // A window opened after a logout (or a failed automatic login) follows the home city on
    // a new session: the city the session followed before must not make this a no-op.
    client_.reset_current_city();
    client_.CityChange(client_.get_default_city(), 0);
    if (!alternate_) {
        if (reference_city_ == "太原" || reference_city_ == "临汾") {
            if (QWidget* b = control(QStringLiteral("searchLTLbtn"))) b->show();
        }
        if (reference_city_ == "扬州") {
            for (const char* name : {"localmsgbtn", "localsendbtn"}) {
                if (QWidget* b = control(QString::fromLatin1(name))) b->show();
            }
        }
        if (QWidget* panel = control(QStringLiteral("searchpanle"))) {
            // isHidden reads the panel's own flag. isVisible would be false for any panel at this
            // point, because the window around it has not been shown yet.
            search_panel_visible_ = !panel->isHidden();
        }
    }
    post_app_event(this, kApplyDisplaySettings);
    build_tree();
    if (alternate_) {
        if (auto* province_box = find_control<QComboBox>(root_, QStringLiteral("provcmb"))) {
            std::vector<std::string> provinces;
            cities_.get_provinces(provinces);
            std::string own(cities_.find_province(client_.get_default_city()));
            auto it = std::find(provinces.begin(), provinces.end(), own);
            // The own province goes to the front before the box is filled, because selecting the
            // first entry fires the currentTextChanged handler from build, and that handler fills
            // the city box for the selected province.
            if (it != provinces.end()) std::rotate(provinces.begin(), it, it + 1);
            for (const auto& p : provinces) province_box->addItem(QString::fromStdString(p));
            province_box->setCurrentIndex(0);
        }
    }
}

// Replaces the keywords of the live list with those in the table, so an empty table clears them.
// If the database fails partway, the words read up to then are used.
void MainFrame::read_highlight_keywords() {
    if (master_ == nullptr) return;
    std::vector<std::string> keywords;
    try {
        for (CppSQLite3Query q = db_.exec_query("select * from Highkey_tbl"); !q.eof();
             q.next_row()) {
            keywords.push_back(q.get_string_field("keyword"));
        }
    } catch (const CppSQLite3Exception&) {
    }
    master_->set_keywords(std::move(keywords));
}

// Builds two levels: an applications branch, the home province opened with the home city first,
// then the other provinces. The leaves carry either a link or a city in their data, and
// tree_item_clicked tells them apart by that and not by their text.
void MainFrame::build_tree() {
    if (tree_ == nullptr) return;
    tree_->clear();
    auto* apps = new QTreeWidgetItem(tree_, {QStringLiteral("我的应用")});
    try {
        for (CppSQLite3Query q = db_.exec_query("select * from MyApp_tbl"); !q.eof();
             q.next_row()) {
            auto* leaf =
                new QTreeWidgetItem(apps, {QString::fromStdString(q.get_string_field("text"))});
            leaf->setData(0, kLinkRole, QString::fromStdString(q.get_string_field("url")));
        }
    } catch (const CppSQLite3Exception&) {
    }
    auto add_province = [this](const std::string& province, const std::string& first) {
        auto* branch = new QTreeWidgetItem(tree_, {QString::fromStdString(province)});
        std::vector<std::string> names;
        cities_.get_cities(province, names);
        if (!first.empty()) {
            // Removing the city before putting it in front avoids a double entry: A, B, C with B
            // first becomes B, A, C. A city missing from the province's list is still added at the
            // front.
            auto it = std::find(names.begin(), names.end(), first);
            if (it != names.end()) names.erase(it);
            names.insert(names.begin(), first);
        }
        for (const auto& city : names) {
            auto* leaf = new QTreeWidgetItem(branch, {QString::fromStdString(city)});
            leaf->setData(0, kCityRole, QString::fromStdString(city));
        }
        return branch;
    };
    std::string default_city = client_.get_default_city();
    std::string own(cities_.find_province(default_city));
    // No province is found for an unknown home city. Then no branch is opened, and the loop below
    // adds the whole list of provinces, since none of them equals the empty name.
    if (!own.empty()) {
        QTreeWidgetItem* branch = add_province(own, default_city);
        branch->setExpanded(true);
        // Making an item current does not emit itemClicked, so this marks the city without sending
        // a second request after the one from initialise.
        if (branch->childCount() > 0) tree_->setCurrentItem(branch->child(0));
    }
    std::vector<std::string> provinces;
    cities_.get_provinces(provinces);
    for (const auto& province : provinces) {
        if (province != own) add_province(province, std::string());
    }
}

void MainFrame::tree_item_clicked(QTreeWidgetItem* item) {
    if (item == nullptr) return;
    // A click on a top-level branch does no more than fold or unfold it, as the level test below
    // then returns.
    item->setExpanded(!item->isExpanded());
    QTreeWidgetItem* parent = item->parent();
    if (parent == nullptr || parent->parent() != nullptr) return;  // only level 1
    if (!item->data(0, kLinkRole).toString().isEmpty()) return;    // applications open as tabs
    std::string city = item->data(0, kCityRole).toString().toStdString();
    if (city.empty()) return;
    // The client decides whether this user may follow the city. If so, the kind of message shown
    // now is kept; if not, nothing is sent and the user is told why.
    if (client_.can_search_city(city)) {
        client_.CityChange(city, client_.current_city_type());
        return;
    }
    std::string user_type = client_.get_user_type();
    // The third character from the end holds the level: "132" gives '1' and the province wording.
    // A type shorter than three characters counts as '0' and gets the city wording; without the
    // length test the unsigned subtraction would wrap round.
    char level = user_type.size() >= 3 ? user_type[user_type.size() - 3] : '0';
    prompter().show_message(this, kCaption,
                            level == '1' ? QStringLiteral("省级用户不能切换本省以外的城市信息！")
                                         : QStringLiteral("市级用户不能切换本市以外的城市信息！"));
}

// Asks for the same city again with another type, so the list is refilled when the new count
// arrives. The button shows the chosen type, and a layout without that button still changes type.
void MainFrame::change_type(int type, const QString& caption) {
    client_.CityChange(client_.current_city(), type);
    if (auto* real = find_control<QPushButton>(root_, QStringLiteral("realbtn"))) {
        real->setText(caption);
    }
}

// Carries out a button or menu action by its object name; a name that matches no branch has no
// effect. The minimise, maximise and restore buttons only ask for the new state, and changeEvent
// swaps the buttons once the state has really changed.
void MainFrame::click(const QString& name) {
    auto toggle = [this](const char* panel) {
        if (QWidget* w = control(QString::fromLatin1(panel))) w->setVisible(w->isHidden());
    };
    if (name == QLatin1String("closebtn") || name == QLatin1String("menu_title_exit")) {
        // The session is stopped first, so the client is no longer at work when the window goes.
        client_.stop();
        close();
    } else if (name == QLatin1String("minbtn")) {
        showMinimized();
    } else if (name == QLatin1String("maxbtn")) {
        showMaximized();
    } else if (name == QLatin1String("restorebtn")) {
        showNormal();
    } else if (name == QLatin1String("realbtn")) {
        QMenu menu(this);
        for (auto [item, text] : {std::pair{"menu_allmsg", "即时信息"},
                                  {"menu_goodmsg", "即时货源"},
                                  {"menu_carmsg", "即时车源"}}) {
            QAction* action = menu.addAction(QString::fromUtf8(text));
            QString item_name = QString::fromLatin1(item);
            action->setObjectName(item_name);
            connect(action, &QAction::triggered, this, [this, item_name] { click(item_name); });
        }
        if (QWidget* button = control(name)) {
            // exec returns when the menu has closed. The chosen action calls click again with its
            // own name during that time, so a menu on the stack lives long enough.
            menu.exec(button->mapToGlobal(QPoint(0, button->height())));
        }
    } else if (name == QLatin1String("menu_allmsg")) {
        change_type(0, QStringLiteral("即时信息"));
    } else if (name == QLatin1String("menu_goodmsg")) {
        change_type(1, QStringLiteral("即时货源"));
    } else if (name == QLatin1String("menu_carmsg")) {
        change_type(2, QStringLiteral("即时车源"));
    } else if (name == QLatin1String("searchLTLbtn")) {
        auto* button = find_control<QPushButton>(root_, name);
        // Read before the request, which changes it. The caption then names what the next click
        // will bring: leaving type 5 asks for type 0 and offers "零坦" again.
        bool ltl = client_.current_city_type() == 5;
        client_.CityChange(client_.current_city(), ltl ? 0 : 5);
        if (button != nullptr) {
            button->setText(ltl ? QStringLiteral("{i allmsg_ico.png 4 1}{/i} 零坦")
                                : QStringLiteral("{i allmsg_ico.png 4 1}{/i} 全部"));
        }
    } else if (name == QLatin1String("localmsgbtn")) {
        if (QWidget* panel = control(QStringLiteral("searchpanle"))) panel->hide();
        // Also read when a login succeeds: with the flag cleared, a reconnection does not repeat
        // the last search for a panel that is closed.
        search_panel_visible_ = false;
        if (master_ != nullptr && master_->isHidden()) master_->show();
        try {
            // Stores the choice in the database. If that fails, the panel is still closed in this
            // window and the city request below still goes out.
            OptionSwitches(db_).set(setting2::kShowSearchPanel, false);
        } catch (const CppSQLite3Exception&) {
        }
        client_.CityChange(client_.get_default_city(), 0);
    } else if (name == QLatin1String("leftvisiblebtn")) {
        toggle("leftpanel");
    } else if (name == QLatin1String("hiddenbtn")) {
        toggle("citypanel");
    } else if (name == QLatin1String("mainscrollbtn") || name == QLatin1String("mainscroll2btn") ||
               name == QLatin1String("searchscrollbtn") ||
               name == QLatin1String("searchscroll2btn")) {
        toggle_follow(name);
    } else if (name == QLatin1String("mastertotopbtn") && master_ != nullptr) {
        master_->home();
    } else if (name == QLatin1String("searchtotopbtn") && search_ != nullptr) {
        search_->home();
    } else if (name == QLatin1String("encryptbtn")) {
        toggle_telephones(name);
    } else if (name == QLatin1String("bigbtn") || name == QLatin1String("smallbtn")) {
        if (!alternate_ || master_ == nullptr) return;
        int size = master_->get_font_size();
        bool bigger = name == QLatin1String("bigbtn");
        // Steps by 2 as long as the old size is below 48 or above 16, so an even size such as 28
        // can go up to 48 and down to 16. The new size is not stored: the next
        // apply_display_settings puts the stored one back.
        if (bigger ? size < 48 : size > 16) {
            master_->set_font(master_->get_font_face(), master_->get_font_style(),
                              size + (bigger ? 2 : -2));
        }
    } else if (name == QLatin1String("nextpage") && master_ != nullptr) {
        master_->page_down();
    } else if (name == QLatin1String("prevpage") && master_ != nullptr) {
        master_->page_up();
    } else if (name == QLatin1String("nextline") && master_ != nullptr) {
        master_->line_down();
    } else if (name == QLatin1String("prevline") && master_ != nullptr) {
        master_->line_up();
    }
}

namespace {

// A button caption that starts with a picture counts by its last characters only.
QString caption_words(const QString& caption, int count) {
    // From "{i stop_ico.png 4 0}{/i} 停止滚动" a count of 4 leaves "停止滚动". A caption without a picture
    // is returned whole, whatever the count.
    return caption.startsWith(QLatin1String("{i")) ? caption.right(count) : caption;
}

// Gives the new words the same form as the old caption, so a button keeps its picture and a plain
// one does not gain one.
QString with_icon(bool icon_form, const char* picture, const QString& words) {
    return icon_form ? QStringLiteral("{i %1 4 0}{/i} %2").arg(QLatin1String(picture), words)
                     : words;
}

}  // namespace

void MainFrame::toggle_follow(const QString& button_name) {
    auto* button = find_control<QPushButton>(root_, button_name);
    const bool search = button_name.startsWith(QLatin1String("search"));
    // The prefix of the button's name picks the list, so a new search button has to start with
    // "search" or it would steer the live list.
    CMessageListUI* list = search ? search_ : master_;
    if (button == nullptr || list == nullptr) return;
    // The long captions name the action ("停止滚动" stops), the short ones the state
    // ("滚动" is following, and a click stops it).
    const bool short_form = button_name.endsWith(QLatin1String("2btn"));
    const QString caption = button->text();
    // A search button gets plain words back even if its caption had a picture; its old words are
    // still read correctly, since caption_words makes its own test.
    const bool icon_form = !search && caption.startsWith(QLatin1String("{i"));
    const QString words = caption_words(caption, short_form ? 2 : 4);
    // The caption is what tells whether the list follows, so code that changes the one has to
    // change the other. With "开始滚动" the list is not following: the click turns following on and
    // the caption becomes "停止滚动".
    const bool following_now = words == (short_form ? QStringLiteral("滚动") : QStringLiteral("停止滚动"));
    list->set_follow(!following_now);
    QString next;
    if (short_form) {
        next = following_now ? QStringLiteral("停止") : QStringLiteral("滚动");
    } else {
        next = following_now ? QStringLiteral("开始滚动") : QStringLiteral("停止滚动");
    }
    button->setText(with_icon(icon_form, "stop_ico.png", next));
}

void MainFrame::toggle_telephones(const QString& button_name) {
    auto* button = find_control<QPushButton>(root_, button_name);
    if (button == nullptr) return;
    const QString caption = button->text();
    const bool icon_form = caption.startsWith(QLatin1String("{i"));
    // The caption names the action: "加密" hides the telephone numbers and turns into "解密", and any
    // other words show them again. Both lists are set together, so one button speaks for the two.
    const bool hide = caption_words(caption, 2) == QStringLiteral("加密");
    for (CMessageListUI* list : {master_, search_}) {
        if (list != nullptr) list->set_show_tel(!hide);
    }
    button->setText(with_icon(icon_form, "encrypt_ico.png",
                              hide ? QStringLiteral("解密") : QStringLiteral("加密")));
}

void MainFrame::apply_background(const QString& picture) {
    QWidget* bg = control(QStringLiteral("bg"));
    if (bg == nullptr) return;
    // The picture is stretched behind every part of the window; the lists and panels
    // paint their own backgrounds over it, and the title band shows it.
    bg->setAttribute(Qt::WA_StyledBackground);
    // The selector names the widget "bg", so the picture is not applied again to each child widget
    // inside it.
    bg->setStyleSheet(QStringLiteral("QWidget#bg { border-image: url(:/skin/%1) 0 0 0 0 stretch stretch; }")
                          .arg(picture));
}

void MainFrame::open_row_link(CMessageElementUI* row, int link) {
    // The index comes with a signal from the list, so it is checked against the row's own links
    // before it is used.
    if (row == nullptr || link < 0 || link >= row->link_count()) return;
    open_web_link(QString::fromStdString(row->link_target(link)));
}

// Both texts are copied under one lock, the same that on_message holds while it stores them, so a
// title is never paired with the content of another notice.
std::pair<std::string, std::string> MainFrame::service_notice() {
    std::lock_guard lock(mutex_);
    return {popup_title_, popup_content_};
}

void MainFrame::update_live_counter() {
    // live_count_ keeps the unscaled total and scaling is applied just for display. Storing the
    // scaled number would scale it again with the next arriving row.
    int shown = alternate_ ? live_count_ : scaling_.apply(live_count_);
    set_label(alternate_ ? QStringLiteral("txtmsgcounter") : QStringLiteral("txtcurcitycounter"),
              counter_text(shown));
}

// Reads the city from the client at the time of the call, so it belongs after an answer to a city
// change, as in the kLiveCount handler.
void MainFrame::update_city_label() {
    std::string city = client_.current_city();
    set_label(alternate_ ? QStringLiteral("txtmsgnotify") : QStringLiteral("txtcurcitynotify"),
              QStringLiteral("{f 微软雅黑 13}%1(%2){/f}")
                  .arg(QString::fromStdString(city),
                       QString::fromStdString(std::string(cities_.get_area_code(city)))));
}

// Reads the stored colours and font and applies them to the lists and the panel behind them. The
// values set first are the defaults, and they stay when there is no stored row or the database
// cannot be read.
void MainFrame::apply_display_settings() {
    std::uint32_t text = 0x000000, keyword = 0xFF0000, tel = 0x800000, front = 0x008080,
                  tail = 0x808080, panel = 0xFFFFFF, list_back = 0xFFFFFF;
    std::string font = "微软雅黑";
    int size = 28;
    try {
        if (auto row = DisplaySettings::read(db_)) {
            text = rgb(row->msgcolor);
            keyword = rgb(row->kwcolor);
            tel = rgb(row->telcolor);
            front = rgb(row->frontcolor);
            tail = rgb(row->tailcolor);
            panel = rgb(row->backcolor);
            list_back = rgb(row->backcolor2);
            font = row->font;
            size = row->fontsize;
        }
    } catch (const CppSQLite3Exception&) {
    }
    // A font that is not installed is replaced by "黑体" before the weight is chosen, so the bold
    // style goes with the font in use: "宋体" is set bold, others are not.
    if (!QFontDatabase::families().contains(QString::fromStdString(font))) font = "黑体";
    for (CMessageListUI* list : {master_, search_}) {
        if (list == nullptr) continue;
        list->set_font(font, font == "宋体" ? "bold" : "", size);
        // rgb removed the top byte, so full opacity is put back here for the background.
        list->set_back_color(0xFF000000u | list_back);
        list->set_text_color(text);
        list->set_keyword_color(keyword);
        list->set_tel_color(tel);
        list->set_front_color(front);
        list->set_tail_color(tail);
        list->update();
    }
    if (QWidget* w =
            control(alternate_ ? QStringLiteral("mainpanel") : QStringLiteral("rightpanel"))) {
        QPalette palette = w->palette();
        QRgb current = palette.color(QPalette::Window).rgba();
        // Takes over the stored colour but keeps the panel's own opacity: 0x80112233 with a stored
        // 0xFFFFFF becomes 0x80FFFFFF.
        palette.setColor(QPalette::Window, QColor::fromRgba((current & 0xFF000000u) | panel));
        w->setPalette(palette);
        // A plain widget does not paint its palette's window colour unless this is set.
        w->setAutoFillBackground(true);
    }
}

void MainFrame::wire_events() {
    dispatcher_ = new AppEventDispatcher(this);
    dispatcher_->on(kApplyDisplaySettings, [this](AppEvent&) { apply_display_settings(); });
    // Moves the row out of its event. The row handlers do this before their tests, so a row they
    // turn down is released when the local pointer goes.
    auto take_row = [](AppEvent& e) { return e.take_payload<CMessageElementUI, RowRelease>(); };
    dispatcher_->on(kPlaceLive, [this, take_row](AppEvent& e) {
        RowPtr row = take_row(e);
        // While the alternate window shows search results, live rows are dropped instead of being
        // mixed into the one list.
        if (row == nullptr || master_ == nullptr || (alternate_ && search_mode_)) return;
        // Read before the call: inside the argument list the row might already have been moved
        // away.
        int line = row->record.LineNum;
        master_->place_at_line(std::move(row), line);
    });
    dispatcher_->on(kAppendLive, [this, take_row](AppEvent& e) {
        RowPtr row = take_row(e);
        if (row == nullptr || master_ == nullptr || (alternate_ && search_mode_)) return;
        master_->append(std::move(row));
        ++live_count_;
        update_live_counter();
    });
    dispatcher_->on(kPlaceSearch, [this, take_row](AppEvent& e) {
        RowPtr row = take_row(e);
        // Picks the list for search rows: the alternate window takes them only in search mode, so
        // rows that come in after a switch back to a city are dropped.
        CMessageListUI* list = alternate_ ? (search_mode_ ? master_ : nullptr) : search_;
        if (row == nullptr || list == nullptr) return;
        int line = row->record.LineNum;
        list->place_at_line(std::move(row), line);
    });
    dispatcher_->on(kAppendSearch, [this, take_row](AppEvent& e) {
        RowPtr row = take_row(e);
        CMessageListUI* list = alternate_ ? (search_mode_ ? master_ : nullptr) : search_;
        if (row == nullptr || list == nullptr) return;
        list->append(std::move(row));
        ++search_count_;
        set_label(alternate_ ? QStringLiteral("txtmsgcounter") : QStringLiteral("txtsearchcounter"),
                  search_counter_text(search_count_));
        // The sound belongs to new search results in the ordinary window, and only when the switch
        // read from the account row is 1.
        if (!alternate_ && sound_switch_ == 1) arrival_sound_.play();
    });
    dispatcher_->on(kLiveCount, [this](AppEvent& e) {
        live_count_ = static_cast<int>(e.value());
        if (alternate_) {
            // A new live count ends search mode, so live rows are accepted again and search rows
            // are turned away.
            search_mode_ = false;
            if (master_ != nullptr) master_->set_keywords({});
        } else {
            // Decided afresh for the new city and before update_live_counter below, which applies
            // it.
            scaling_ = CountScaling::decide(cities_, reference_city_, client_.current_city());
        }
        if (master_ != nullptr) master_->reset(live_count_);
        update_live_counter();
        update_city_label();
    });
    dispatcher_->on(kSearchCount, [this](AppEvent& e) {
        search_count_ = static_cast<int>(e.value());
        if (alternate_) {
            // From here until the next live count the single list belongs to the search, so live
            // rows are turned away.
            search_mode_ = true;
            if (master_ != nullptr) master_->reset(search_count_);
            set_label(QStringLiteral("txtmsgcounter"), search_counter_text(search_count_));
            return;
        }
        if (auto* b = find_control<QPushButton>(root_, QStringLiteral("searchscrollbtn"))) {
            // This caption means "following" to toggle_follow, so the first click after a new
            // search stops the list.
            b->setText(QStringLiteral("停止滚动"));
        }
        if (search_ != nullptr) search_->reset(search_count_);
        set_label(QStringLiteral("txtsearchcounter"), search_counter_text(search_count_));
    });
    dispatcher_->on(kLoggedInElsewhere, [this](AppEvent&) {
        forced_offline(QStringLiteral("您的帐号已在别处登录，您被迫下线！"));
    });
    dispatcher_->on(kServerLogout, [this](AppEvent& e) {
        auto reason = e.take_payload<std::string>();
        // An event without a reason still takes the window offline, with an empty text.
        forced_offline(reason != nullptr ? QString::fromStdString(*reason) : QString());
    });
    dispatcher_->on(kReloginWindow, [this](AppEvent&) { open_relogin_window(); });
    dispatcher_->on(kReloginResult,
                    [this](AppEvent& e) { relogin_result(static_cast<int>(e.value())); });
}

void MainFrame::retire() {
    // The exchange lets the removal happen once, although both an opening new window and the
    // destructor may call this.
    if (registered_.exchange(false)) client_.remove_handler(this);
}

void MainFrame::forced_offline(const QString& text) {
    client_.stop();
    // The notice has to come before the next line, which ends the process and would take the
    // message with it.
    prompter().show_message(this, kOfflineCaption, text);
    end_process_now(0);
}

// Handles the answer to any login of the session. Success refreshes the account name; a failure
// leads to one message and then, through a posted event, to the login window.
void MainFrame::relogin_result(int code) {
    if (code == result::kOk) {
        if (!alternate_) {
            set_label(QStringLiteral("txtusername"), QString::fromStdString(client_.get_account()),
                      false);
        }
        return;
    }
    // A login window that is open shows its own message for this answer: one box per
    // failure.
    if (login_window_open()) return;
    QString caption = kCaption;
    QString text;
    if (code == result::kServerError) {
        std::string server_text;
        {
            std::lock_guard lock(mutex_);
            // Copied in a short lock of its own. Holding the mutex while the message box is open
            // would block on_message as soon as it had a text to store.
            server_text = server_message_;
        }
        caption = QStringLiteral("错误");
        text = server_text.empty() ? QStringLiteral("服务器错误！")
                                   : QString::fromStdString(server_text);
    } else if (code == result::kAlreadyLoggedIn) {
        text = QStringLiteral("此帐号已登录！");
    } else if (code == result::kWrongPassword) {
        text = QStringLiteral("用户名或密码错误！");
    } else if (code == result::kLocked) {
        text = QStringLiteral("您登录的用户已被锁定！");
    } else {
        text = QStringLiteral("自动登录失败（错误代码：%1），请重新登录。").arg(code);
    }
    prompter().show_message(this, caption, text);
    // The session is stopped: the way back is the login window, never a silent window.
    post_app_event(this, kReloginWindow);
}

void MainFrame::open_relogin_window() {
    // One login window at a time: a further request does nothing while relogin_ is set. The
    // alternate window opens none.
    if (alternate_ || relogin_ != nullptr) return;
    QWidget* bg = control(QStringLiteral("bg"));
    if (bg == nullptr) return;
    QString image;  // the skin's background picture, when "bg" shows one
    std::uint32_t colour = bg->palette().color(QPalette::Window).rgba();
    auto* dialog = new LoginDialog(client_, db_, image, colour, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowFlag(Qt::Dialog);
    dialog->setWindowTitle(QStringLiteral("登录"));
    // A new main window replaces this one: this one lets go of the session first, so that
    // the new window alone gets the line count and the pages of its city.
    connect(dialog, &LoginDialog::main_window_opening, this, [this] { retire(); });
    connect(dialog, &LoginDialog::main_window_opened, this, [this] { close(); });
    relogin_ = dialog;
    dialog->open();
    // open returns without waiting for an answer, so the dialog is placed here at its shown size.
    // A 400 x 300 dialog over an 800 x 600 window at (100, 100) goes to (300, 250).
    dialog->move(geometry().center() - dialog->rect().center());
}

// Translates a message into an event for the window. What the handlers need is put into the event
// or stored under mutex_ before posting, because the message itself is not kept.
void MainFrame::on_message(const IResponse& message) {
    if (message.is_open()) return;
    auto post_row = [&](int code, bool live) {
        RowPtr row = make_row();
        row->record.fill_from_response(message);
        // Arriving rows go through this extra step; rows of the history or of a search result are
        // posted as the response filled them.
        if (live) keep_time_of_day(row->record);
        post_app_event(this, code, std::move(row));
    };
    switch (message.get_sign()) {
        case sign::kLogin: {
            int code = message.get_result();
            if (code == result::kServerError) {
                // Stored before kReloginResult is posted, since relogin_result reads it when that
                // event is handled.
                std::lock_guard lock(mutex_);
                server_message_ = message.get_string("Message");
            }
            if (code != 0) {
                // Stopped before the failure is reported, so the session is already at rest when
                // the message and the login window appear.
                client_.stop();
            } else if (!alternate_ && client_.has_credentials()) {
                // Taken before the reset, which makes the client forget it. The same city is then
                // asked for again, so the list follows on in the new session.
                std::string city = client_.current_city();
                client_.reset_current_city();
                int type = client_.current_city_type();
                client_.CityChange(city, type);
                // The search is repeated only when its panel is open, using the terms the client
                // remembers.
                if (search_panel_visible_) {
                    client_.SearchMsg(client_.last_search_city(), client_.last_search_key1(),
                                      client_.last_search_key2(), client_.last_search_type());
                }
            } else {
                // After a reconnection the session follows nothing: the same city must be
                // asked for again, so the remembered one must not make this a no-op.
                client_.reset_current_city();
                client_.CityChange(client_.get_default_city(), 0);
            }
            // Posted for success as well as failure, as the account name is refreshed by the same
            // handler.
            post_app_event(this, kReloginResult, code);
            break;
        }
        case sign::kHistoryRow:
            post_row(kPlaceLive, false);
            break;
        case sign::kLiveNotice:
            post_row(kAppendLive, true);
            break;
        case sign::kSearchRow:
            post_row(kPlaceSearch, false);
            break;
        case sign::kSearchLive:
            // While the list shows the user's own messages, newly arriving search rows do not
            // belong in it and are skipped.
            if (!client_.is_my_messages_query()) post_row(kAppendSearch, true);
            break;
        case sign::kCityChange:
            // A negative count is treated as 0, so the list and the counter start from an empty
            // state.
            post_app_event(this, kLiveCount, std::max(0, message.get_int("MsgCount")));
            break;
        case sign::kSearch:
        // Both answers lead to the same event, so the user's own messages appear where search
        // results do.
        case sign::kMyMessages:
            post_app_event(this, kSearchCount, std::max(0, message.get_int("MsgCount")));
            break;
        case sign::kLoggedInElsewhere:
            post_app_event(this, kLoggedInElsewhere);
            break;
        case sign::kServerLogout:
            post_app_event(this, kServerLogout,
                           std::make_unique<std::string>(message.get_string("Reason")));
            break;
        case sign::kServiceNotice: {
            std::lock_guard lock(mutex_);
            // The event carries no text; the two strings wait in the members, where service_notice
            // fetches them.
            popup_title_ = message.get_string("Title");
            popup_content_ = message.get_string("Content");
            post_app_event(this, kServiceNotice);
            break;
        }
        default:
            break;
    }
}

void MainFrame::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return;  // the main window never closes on Escape
    QWidget::keyPressEvent(event);
}

void MainFrame::closeEvent(QCloseEvent* event) {
    // The login dialog goes with its window, so it is not left open on its own.
    if (relogin_ != nullptr) relogin_->close();
    event->accept();
}

void MainFrame::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    bool maximised = isMaximized();
    // Other state changes, such as minimising a normal window, leave this value alone and end
    // here. Comparing states also covers a window maximised by the desktop instead of by its
    // buttons.
    if (maximised == was_maximised_) return;
    was_maximised_ = maximised;
    if (QWidget* w = control(QStringLiteral("maxbtn"))) w->setVisible(!maximised);
    if (QWidget* w = control(QStringLiteral("restorebtn"))) w->setVisible(maximised);
}

}  // namespace kemo
