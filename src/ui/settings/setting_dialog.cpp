/*
 * Fills a window of colour buttons, font lists and check boxes from the database and writes the
 * user's choices back by two separate paths. Colours and fonts live only in the controls until
 * save() collects them, stores them under one savepoint and posts a code to the main window. A
 * check box is written as soon as it is clicked, and the boxes of a group then enable or disable
 * each other. The colours are matched by position, so color_buttons(), kDefaultColors and the
 * arrays in read_display_settings() and save() must keep the same order. Controls are looked up by
 * name, and one that the layout lacks is skipped.
 */
#include "ui/settings/setting_dialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <string_view>

#include "db/cppsqlite3_exception.h"
#include "db/display_defaults.h"
#include "db/display_settings.h"
#include "db/option_switches.h"
#include "db/savepoint.h"
#include "ui/framework/app_event.h"
#include "ui/framework/prompter.h"
#include "ui/framework/skin_loader.h"
#include "ui/main/main_frame_codes.h"
#include "ui/settings/color_picker.h"
#include "ui/settings/font_choices.h"
#include "ui/window_context.h"

namespace kemo {
namespace {

namespace defaults = display_defaults;

// The three font lists; each offers the whole font list.
constexpr const char* kFontLists[] = {"fontcmb", "detailfontmsgcmb", "detailfonttelcmb"};
// fill_fonts() does not touch these lists; their entries have to be there already when
// select_size() searches them.
constexpr const char* kSizeLists[] = {"fontsizecmb", "detailfontmsgsize", "detailfonttelsize"};

// An option switch: its box, its row, and the group of three it belongs to (0: none).
struct Switch {
    const char* box;
    // The key under which a click stores the switch; it is separate from the name of the box.
    std::string_view setname;
    int group;
    std::function<bool(const OptionSwitches&)> read;
};

// Built once and kept for the life of the process, so pointers to its entries stay valid;
// switch_in_group() relies on this when it compares addresses. A new switch needs only a row here,
// as connecting, reading and storing all walk or search this table.
const std::vector<Switch>& switches() {
    using namespace setting2;
    static const std::vector<Switch> table = {
        {"show_send1", kShowSend1, 1, [](const OptionSwitches& o) { return o.show_send(1); }},
        {"show_send2", kShowSend2, 1, [](const OptionSwitches& o) { return o.show_send(2); }},
        {"show_send3", kShowSend3, 1, [](const OptionSwitches& o) { return o.show_send(3); }},
        {"show_search1", kShowSearch1, 2, [](const OptionSwitches& o) { return o.show_search(1); }},
        {"show_search2", kShowSearch2, 2, [](const OptionSwitches& o) { return o.show_search(2); }},
        {"show_search3", kShowSearch3, 2, [](const OptionSwitches& o) { return o.show_search(3); }},
        {"show_sendresult", kShowSendPrompt, 0,
         [](const OptionSwitches& o) { return o.show_send_prompt(); }},
        {"save_search1key", kSaveSearch1Key, 0,
         [](const OptionSwitches& o) { return o.save_search1_key(); }},
        {"send_autoclose", kSendAutoClose, 0,
         [](const OptionSwitches& o) { return o.send_auto_close(); }},
        {"searchpanel_save", kSaveSearchPanel, 0,
         [](const OptionSwitches& o) { return o.save_search_panel_ticked(); }},
        {"search_alert", kSearchAlert, 0, [](const OptionSwitches& o) { return o.search_alert(); }},
    };
    return table;
}

const Switch* switch_named(const QString& box) {
    for (const Switch& s : switches()) {
        if (box == QLatin1String(s.box)) return &s;
    }
    return nullptr;
}

// The colours of a window without a stored row and of "默认配色方案", in the order of
// color_buttons().
constexpr int kDefaultColors[] = {
    defaults::kListTextColor,  defaults::kListKeywordColor, defaults::kListTelColor,
    defaults::kListFrontColor, defaults::kListTailColor,    defaults::kDetailMessageColor,
    defaults::kDetailTelColor, defaults::kListPanelColor,   defaults::kListEvenRowColor,
};

// Selects the first item whose text is `text`; false (selection kept) when none is.
bool select_text(QComboBox* box, const QString& text) {
    // False covers a missing list as well as a missing text, and select_face() answers either with
    // a second try under the substitute face.
    if (box == nullptr) return false;
    const int at = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at < 0) return false;
    box->setCurrentIndex(at);
    return true;
}

// A stored face: itself when listed, else the installed face drawn in its place (the
// built-in Windows faces), else the list keeps its selection.
void select_face(QComboBox* box, const std::string& stored) {
    const QString face = QString::fromStdString(stored);
    if (!select_text(box, face)) select_text(box, installed_face(face));
}

// Compares numbers, not texts, and leaves the selection alone when no entry fits. The test of `ok`
// comes after toInt() has set it; without it an entry that is no number would convert to 0 and
// match a stored 0.
void select_size(QComboBox* box, int stored) {
    if (box == nullptr) return;
    for (int i = 0; i < box->count(); ++i) {
        bool ok = false;
        if (box->itemText(i).toInt(&ok, 10) == stored && ok) {
            box->setCurrentIndex(i);
            return;
        }
    }
}

// Gives 0 for a missing list, for no selection and for a text that is not a whole number.
int size_of(const QComboBox* box) { return box != nullptr ? box->currentText().toInt() : 0; }

std::string face_of(const QComboBox* box) {
    return box != nullptr ? box->currentText().toStdString() : std::string();
}

}  // namespace

// The position in this list is what ties a button to its colour: index 2 is "telcolorbtn",
// kListTelColor among the defaults and telcolor in the stored row. Inserting or moving a name
// means changing those arrays in step.
const QStringList& SettingDialog::color_buttons() {
    static const QStringList names = {
        QStringLiteral("msgcolorbtn"),       QStringLiteral("kwcolorbtn"),
        QStringLiteral("telcolorbtn"),       QStringLiteral("frontcolorbtn"),
        QStringLiteral("tailcolorbtn"),      QStringLiteral("detailmsgcolorbtn"),
        QStringLiteral("detailtelcolorbtn"), QStringLiteral("backcolorbtn"),
        QStringLiteral("backcolor2btn"),
    };
    return names;
}

SettingDialog::SettingDialog(WindowContext& context, QWidget* main_window)
    : QDialog(main_window), context_(context), main_window_(main_window) {
    setObjectName(QStringLiteral("SettingDialog"));
    setWindowTitle(QStringLiteral("配置中心"));
    root_ = load_layout(QStringLiteral("setting_dialog.xml"), this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (root_ != nullptr) box->addWidget(root_);
    // Every selection, the window's own while it fills included, counts as a change.
    for (const char* name : {kFontLists[0], kFontLists[1], kFontLists[2], kSizeLists[0],
                             kSizeLists[1], kSizeLists[2]}) {
        QComboBox* b = combo(name);
        if (b == nullptr) continue;
        // The signal comes only when the index really changes. Adding the first face to an empty
        // list moves it from -1 to 0, so settings_changed_ can be true before the user has touched
        // anything.
        connect(b, &QComboBox::currentIndexChanged, this, [this] { settings_changed_ = true; });
        // Its drop-down list is read out under the list's own name.
        b->view()->setAccessibleName(b->accessibleName());
    }
    controls_.on(QStringLiteral("closebtn"), [this] { close(); });
    controls_.on(QStringLiteral("defaultbtn"), [this] { restore_defaults(); });
    controls_.on(QStringLiteral("savebtn"), [this] { save(); });
    for (const Switch& s : switches()) {
        const QString name = QString::fromLatin1(s.box);
        // Grouped boxes need the handler that also looks at their neighbours; the others only
        // store their own value.
        if (s.group != 0) {
            controls_.on(name, [this, name] { switch_in_group(name); });
        } else {
            controls_.on(name, [this, name] { switch_single(name); });
        }
    }
    for (const QString& name : color_buttons()) {
        controls_.on(name, [this, name] { open_picker(name); });
        if (QWidget* button = control(name)) button->setFixedSize(42, 20);
    }
    controls_.connect_buttons(root_, this);
    // Runs last, after the change connections above, which is why the window's own filling counts
    // as a change.
    fill();
}

QWidget* SettingDialog::control(const QString& name) const { return find_control(root_, name); }

QComboBox* SettingDialog::combo(const char* name) const {
    return find_control<QComboBox>(root_, QString::fromLatin1(name));
}

QCheckBox* SettingDialog::check(const char* name) const {
    return find_control<QCheckBox>(root_, QString::fromLatin1(name));
}

QPushButton* SettingDialog::push(const char* name) const {
    return find_control<QPushButton>(root_, QString::fromLatin1(name));
}

void SettingDialog::click(const QString& name) {
    // A check box changes its state with the click, as the user's click does.
    if (auto* box = find_control<QCheckBox>(root_, name)) {
        if (box->isEnabled()) box->click();
        return;
    }
    controls_.run(name);
}

void SettingDialog::fill() {
    // The faces must be listed before the stored settings are read, because select_face() can only
    // select an entry that exists.
    fill_fonts();
    read_display_settings();
    read_switches();
}

void SettingDialog::fill_fonts() {
    for (const char* name : kFontLists) {
        QComboBox* box = combo(name);
        if (box == nullptr) continue;
        for (const QString& face : chinese_font_list()) {
            if (is_font_installed(face)) box->addItem(face);
        }
        // The first face is the fallback that stays selected when neither the stored face nor its
        // substitute is in the list; -1 marks an empty list.
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    }
}

void SettingDialog::set_default_colors() {
    for (int i = 0; i < color_buttons().size(); ++i) {
        set_button_color(find_control<QPushButton>(root_, color_buttons()[i]),
                         defaults::kOpaque | QRgb(kDefaultColors[i]));
    }
}

void SettingDialog::read_display_settings() {
    std::optional<DisplaySettings> stored;
    try {
        stored = DisplaySettings::read(context_.db);
    } catch (const CppSQLite3Exception&) {
        // Shown as without a row.
    }
    // Without a row only the colours are set here. The font lists keep the first face from
    // fill_fonts(), and the size lists keep the selection they had.
    if (!stored) {
        set_default_colors();
        return;
    }
    const DisplaySettings& s = *stored;
    // Same order as color_buttons(). The values carry no alpha of their own to rely on, so the
    // loop adds it before handing them to the button.
    const int colors[] = {s.msgcolor,       s.kwcolor,   s.telcolor,
                          s.frontcolor,     s.tailcolor, s.detailmsgcolor,
                          s.detailtelcolor, s.backcolor, s.backcolor2};
    for (int i = 0; i < color_buttons().size(); ++i) {
        set_button_color(find_control<QPushButton>(root_, color_buttons()[i]),
                         defaults::kOpaque | QRgb(colors[i]));
    }
    select_face(combo("fontcmb"), s.font);
    select_size(combo("fontsizecmb"), s.fontsize);
    select_face(combo("detailfontmsgcmb"), s.detailmsgfont);
    select_size(combo("detailfontmsgsize"), s.detailmsgsize);
    select_face(combo("detailfonttelcmb"), s.detailtelfont);
    select_size(combo("detailfonttelsize"), s.detailtelsize);
}

void SettingDialog::read_switches() {
    OptionSwitches options(context_.db);
    for (const Switch& s : switches()) {
        QCheckBox* box = check(s.box);
        if (box == nullptr) continue;
        // The try block stands inside the loop, so one unreadable switch does not keep the rest
        // from being read.
        try {
            box->setChecked(s.read(options));
        } catch (const CppSQLite3Exception&) {
            // Unreadable: the box stays unticked.
        }
    }
    // The one switch left on in a group cannot be switched off.
    for (int group : {1, 2}) {
        // Needs the ticks set by the loop above. With only show_send2 on, that box is disabled;
        // with two or three on, or none, the group stays fully enabled.
        std::vector<QCheckBox*> on;
        for (const Switch& s : switches()) {
            QCheckBox* box = check(s.box);
            if (s.group == group && box != nullptr && box->isChecked()) on.push_back(box);
        }
        if (on.size() == 1) on.front()->setEnabled(false);
    }
}

// Changes only the controls; the stored row stays as it is until save(), so closing the window
// afterwards drops the defaults again.
void SettingDialog::restore_defaults() {
    set_default_colors();
    // The numbers are positions in the lists, not sizes: 3 selects the fourth entry of
    // "fontsizecmb". A list too short for its position keeps its selection.
    const std::pair<const char*, int> picks[] = {
        {"fontcmb", 0},           {"fontsizecmb", 3},      {"detailfontmsgcmb", 0},
        {"detailfontmsgsize", 1}, {"detailfonttelcmb", 0}, {"detailfonttelsize", 1},
    };
    for (const auto& [name, index] : picks) {
        if (QComboBox* box = combo(name); box != nullptr && index < box->count())
            box->setCurrentIndex(index);
    }
    // Set by hand because recolouring a button raises no change signal, and picking an index that
    // is already current raises none either.
    settings_changed_ = true;
}

void SettingDialog::open_picker(const QString& name) {
    auto* button = find_control<QPushButton>(root_, name);
    if (button == nullptr) return;
    // The picker does not report back whether a swatch was chosen, so opening it already counts as
    // a change.
    settings_changed_ = true;
    // The lower left corner of the button on the screen. For a button 20 high at (300, 200) this
    // is (300, 220): the picker is centred on x = 300 and its bottom edge lies at y = 220.
    const QPoint anchor = button->mapToGlobal(QPoint(0, button->height()));
    new CColorPicker(button, anchor, this);
}

// Runs after the box has taken its new state. It stores that state, then keeps the rule that the
// only ticked box of a group cannot be unticked.
void SettingDialog::switch_in_group(const QString& name) {
    const Switch* changed = switch_named(name);
    QCheckBox* box = changed != nullptr ? check(changed->box) : nullptr;
    if (box == nullptr) return;
    std::vector<QCheckBox*> others;
    for (const Switch& s : switches()) {
        if (s.group == changed->group && &s != changed && check(s.box) != nullptr)
            others.push_back(check(s.box));
    }
    const bool on = box->isChecked();
    try {
        OptionSwitches(context_.db).set_adding_row(changed->setname, on);
    } catch (const CppSQLite3Exception&) {
        cannot_store();
    }
    if (on) {
        // With this box on, any other ticked box is no longer the last one, so its lock is lifted.
        // Example: show_send2 alone is on and disabled; ticking show_send1 enables it again.
        for (QCheckBox* other : others) other->setEnabled(true);
        return;
    }
    std::vector<QCheckBox*> still_on;
    for (QCheckBox* other : others) {
        if (other->isChecked()) still_on.push_back(other);
    }
    // Example: show_send1 and show_send3 are on and show_send1 is unticked; show_send3 is now the
    // last one and gets disabled.
    if (still_on.size() == 1) still_on.front()->setEnabled(false);
}

// Writes at once and leaves settings_changed_ alone, so save() has nothing to do for it and
// closing the window does not take it back.
void SettingDialog::switch_single(const QString& name) {
    const Switch* changed = switch_named(name);
    QCheckBox* box = changed != nullptr ? check(changed->box) : nullptr;
    if (box == nullptr) return;
    try {
        OptionSwitches(context_.db).set_adding_row(changed->setname, box->isChecked());
    } catch (const CppSQLite3Exception&) {
        cannot_store();
    }
}

void SettingDialog::cannot_store() {
    prompter().show_message(this, QStringLiteral("提示"),
                            QStringLiteral("设置未能保存：本地数据文件无法写入。"));
}

void SettingDialog::save() {
    if (!settings_changed_) {
        close();
        return;
    }
    DisplaySettings s;
    // Pointers to the fields in the order of color_buttons(), so that one loop can fill them. The
    // alpha is cut off on the way: a button holding 0xFFA52A00 is stored as 0xA52A00, and reading
    // adds the alpha again.
    int* colors[] = {&s.msgcolor,       &s.kwcolor,   &s.telcolor,
                     &s.frontcolor,     &s.tailcolor, &s.detailmsgcolor,
                     &s.detailtelcolor, &s.backcolor, &s.backcolor2};
    for (int i = 0; i < color_buttons().size(); ++i) {
        *colors[i] =
            int(button_color(find_control<QPushButton>(root_, color_buttons()[i])) & 0xFFFFFFu);
    }
    // Takes the face shown in the list. If a substitute was selected for a face that is not
    // installed, the substitute's name is what gets stored.
    s.font = face_of(combo("fontcmb"));
    s.fontsize = size_of(combo("fontsizecmb"));
    s.detailmsgfont = face_of(combo("detailfontmsgcmb"));
    s.detailmsgsize = size_of(combo("detailfontmsgsize"));
    s.detailtelfont = face_of(combo("detailfonttelcmb"));
    s.detailtelsize = size_of(combo("detailfonttelsize"));
    try {
        // Ties the two writes together: commit() is reached only when both have succeeded, and an
        // exception from either goes to the handler below with the savepoint uncommitted.
        Savepoint both(context_.db);
        DisplaySettings::store_colors(context_.db, s);
        DisplaySettings::store_fonts(context_.db, s);
        both.commit();
    } catch (const CppSQLite3Exception&) {
        // The window stays open with the choices, so nothing is lost silently.
        cannot_store();
        return;
    }
    // Posted only after the commit, when the new values are in the database for the main window to
    // apply.
    if (main_window_ != nullptr) post_app_event(main_window_, main_code::kApplyDisplaySettings);
    close();
}

// Replaces two habits of QDialog: Enter would press the default button and Escape would close the
// window. Other keys keep their usual handling.
void SettingDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            close();  // Enter closes without saving
            return;
        case Qt::Key_Escape:
            event->accept();  // swallowed
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

}  // namespace kemo
