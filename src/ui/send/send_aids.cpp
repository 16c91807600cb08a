/*
 * Helps the publisher fill the three compose boxes of the send window: word buttons, keyword
 * menus, two quick-compose forms and a keypad for number fields. The constructor fills the lists,
 * wires the controls found by object name under the dialog's root and installs this object as
 * event filter. Clicks then go to insert_into, delete_back or append_to, while the form functions
 * collect text through text_of and leave the wording to the quick_compose rules. Focus changes
 * pass from eventFilter through a timer to the keypad, with focused_ and focused_corner_ as the
 * state between them.
 */
#include "ui/send/send_aids.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextCursor>
#include <algorithm>
#include <vector>

#include "clientcomm/i_client.h"
#include "clientcomm/sotp_vocabulary.h"
#include "db/cppsqlite3_exception.h"
#include "db/feature_keyword_store.h"
#include "ui/framework/qt_window_timers.h"
#include "ui/framework/skin_loader.h"
#include "ui/send/compose_box_edit.h"
#include "ui/send/compose_box_menu.h"
#include "ui/send/number_picker.h"
#include "ui/send/quick_compose.h"
#include "ui/send/send_dialog.h"
#include "ui/widgets/rich_label.h"
#include "ui/window_context.h"

namespace kemo {
namespace {

// The fields the keypad serves.
const char* const kNumberFields[] = {"goodsnum",    "carsedt",   "carlongedt", "costedt",
                                     "goodsnumcmb", "carnumcmb", "pricecmb"};

// The page-3 lists and how many columns each shows.
struct ColumnList {
    const char* name;
    int columns;
};
const ColumnList kPage3Lists[] = {
    {"goodslist", 3}, {"carlonglist", 5}, {"cartypelist", 4}, {"priceunit", 2}};
constexpr int kListRowHeight = 20;
constexpr int kListCellPadding = 10;
// Set on a list's viewport by fill_page3_lists and read back by eventFilter, which thereby knows
// both that the widget is such a list and its column count.
const char* const kColumnsProperty = "kemo_columns";

const QString kHave = QStringLiteral("{f 微软雅黑 13}有{/f}");
const QString kSeek = QStringLiteral("{f 微软雅黑 13}求{/f}");

QString str(const std::string& s) { return QString::fromStdString(s); }

bool is_number_field(const QWidget* w) {
    const QString name = w->objectName();
    return std::any_of(std::begin(kNumberFields), std::end(kNumberFields),
                       [&](const char* f) { return name == QLatin1String(f); });
}

// A word as a menu caption: an ampersand is shown, not taken as a shortcut mark.
QString menu_caption(const std::string& word) {
    return str(word).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Lays the entries out in `columns` columns of rows 20 pixels high. A list too narrow
// for that many readable columns shows fewer at a time and scrolls sideways, rather than
// cutting its entries short.
void fit_columns(QListWidget* list, int columns) {
    int widest = 0;
    for (int i = 0; i < list->count(); ++i)
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->item(i)->text()));
    // With a 300 pixel viewport and 3 columns a cell gets 100 pixels; if the widest entry needs
    // 120, the cell becomes 130 and two columns fit at a time. The inner max keeps a column count
    // of 0 from dividing by zero.
    const int width =
        std::max(list->viewport()->width() / std::max(1, columns), widest + kListCellPadding);
    list->setGridSize(QSize(std::max(1, width), kListRowHeight));
}

}  // namespace

SendAids::SendAids(SendDialog& dialog) : QObject(&dialog), dialog_(dialog), root_(dialog.root()) {
    setObjectName(QStringLiteral("SendAids"));
    IClient& client = dialog_.context().client;
    const std::string local_row = client.get_local_keywords();
    if (!local_row.empty()) vocabulary_.add_row(local_row);
    timers_ = dialog_.context().make_timers ? dialog_.context().make_timers()
                                            : std::make_unique<QtWindowTimers>();
    timers_->set_tick([this](int id) { timer(id); });
    if (root_ == nullptr) return;
    fill_page3_lists();
    wire_type_options();
    wire_buttons();
    const std::string reference_city = client.get_reference_city();
    for (int n = 1; n <= 3; ++n) {
        // The box is the menu object's parent and deletes it, so no pointer is kept.
        if (QPlainTextEdit* b = box(n)) new ComposeBoxMenu(b, reference_city);
    }
    watch_focus();
}

SendAids::~SendAids() {
    // The tick callback captures this object, so no tick may come once it is being destroyed.
    if (timers_) timers_->stop(kPickerTimer);
}

CNumberPicker* SendAids::picker() const { return picker_; }

QWidget* SendAids::focused_control() const { return focused_; }

QPlainTextEdit* SendAids::box(int page) const { return dialog_.compose_box(page); }

// Reads a control by what it is, since a field may be a drop-down, an edit or a list in the
// layout. A missing or other control, or a list without a current row, gives an empty string,
// which the compose rules take as nothing entered.
QString SendAids::text_of(const QString& name) const {
    QWidget* w = find_control(root_, name);
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* l = qobject_cast<QListWidget*>(w))
        return l->currentItem() != nullptr ? l->currentItem()->text() : QString();
    return QString();
}

void SendAids::wire_buttons() {
    auto each = [this](const char* name, auto action) {
        buttons_ << QString::fromLatin1(name);
        // Several buttons may share one name, so all matches are connected and the action receives
        // the clicked one; addkeybtn depends on that for its caption.
        for (QAbstractButton* b : root_->findChildren<QAbstractButton*>(QString::fromLatin1(name)))
            connect(b, &QAbstractButton::clicked, this, [b, action] { action(b); });
    };
    each("addkeybtn", [this](QAbstractButton* b) { word(b->text()); });
    each("addprovbtn", [this](QAbstractButton*) { insert_into(box(2), text_of("to_prov2")); });
    each("addcitybtn", [this](QAbstractButton*) { insert_into(box(2), text_of("to_city2")); });
    each("addtownbtn", [this](QAbstractButton*) { insert_into(box(2), text_of("to_town2")); });
    each("addtocitybtn", [this](QAbstractButton*) { insert_route(); });
    for (const char* name :
         {"cykeywordbtn", "cywordbtn", "localkw1btn", "localkw2btn", "localkw3btn"})
        each(name, [this](QAbstractButton* b) { show_menu(b); });
    each("crtaddbtn", [this](QAbstractButton*) { compose_page1(); });
    each("crtadd3btn", [this](QAbstractButton*) { compose_page3(); });
}

void SendAids::word(const QString& caption) {
    if (caption == QStringLiteral("空格")) {
        insert_into(box(2), QStringLiteral(" "));
    } else if (caption == QStringLiteral("<-退格")) {
        delete_back(box(2));
    } else {
        insert_into(box(2), caption);
    }
}

void SendAids::insert_route() {
    const QString none = QStringLiteral("无");
    // A town of "无" is dropped: 杭州 with 无 to 上海 with 浦东 gives "杭州->上海浦东".
    auto town = [&](const char* name) {
        const QString t = text_of(name);
        return t == none ? QString() : t;
    };
    insert_into(box(2), text_of("from_city2") + town("from_town2") + QStringLiteral("->") +
                            text_of("to_city4") + town("to_town4"));
}

void SendAids::wire_type_options() {
    for (int page : {1, 3}) {
        auto* goods = find_control<QRadioButton>(root_, QStringLiteral("goodstype%1").arg(page));
        if (goods == nullptr) continue;
        // toggled reports both directions, so watching the goods option alone covers a change to
        // trucks as well.
        connect(goods, &QAbstractButton::toggled, this,
                [this, page](bool on) { arrange(page, on); });
        // The signal comes only on a change, so the initial state is applied here.
        arrange(page, goods->isChecked());
    }
}

void SendAids::arrange(int page, bool goods_first) {
    // What the publisher has comes first, what it seeks second.
    const bool one = page == 1;
    QWidget* container =
        find_control(root_, one ? QStringLiteral("quickcreate") : QStringLiteral("quick3HL"));
    QWidget* goods =
        find_control(root_, one ? QStringLiteral("goodslayout") : QStringLiteral("quick3Goods"));
    QWidget* cars =
        find_control(root_, one ? QStringLiteral("carlayout") : QStringLiteral("quick3Cars"));
    auto* rows = container != nullptr ? qobject_cast<QBoxLayout*>(container->layout()) : nullptr;
    if (rows != nullptr && goods != nullptr && cars != nullptr) {
        QWidget* first = goods_first ? goods : cars;
        QWidget* second = goods_first ? cars : goods;
        const int at_first = rows->indexOf(first);
        const int at_second = rows->indexOf(second);
        // Swaps only when the rows stand the wrong way round. indexOf gives -1 for a widget
        // outside this layout, and the two comparisons together rule that out for both.
        if (at_first > at_second && at_second >= 0) {
            // Stretch belongs to the layout position and is lost on removal, so it is read first.
            const int first_stretch = rows->stretch(at_first);
            const int second_stretch = rows->stretch(at_second);
            rows->removeWidget(first);
            rows->removeWidget(second);
            // at_second is the smaller index, so the removals do not shift it: with cars at 0 and
            // goods at 1, goods goes in at 0 and cars at 1.
            rows->insertWidget(at_second, first, first_stretch);
            rows->insertWidget(at_second + 1, second, second_stretch);
        }
    }
    if (one) {
        if (auto* have = find_control<CRichLabel>(root_, QStringLiteral("txthave")))
            have->setText(goods_first ? kHave : kSeek);
        if (auto* seek = find_control<CRichLabel>(root_, QStringLiteral("txtrequest")))
            seek->setText(goods_first ? kSeek : kHave);
    }
}

void SendAids::fill_page3_lists() {
    for (const ColumnList& c : kPage3Lists) {
        auto* list = find_control<QListWidget>(root_, QString::fromLatin1(c.name));
        if (list == nullptr) continue;
        list->clear();
        for (const std::string& entry :
             CKeyWordList::drop_down_entries(CKeyWordList::publish_list(c.name)))
            list->addItem(str(entry));
        // The blank entry means "none"; screen readers say so.
        list->item(0)->setData(Qt::AccessibleTextRole, QStringLiteral("不选"));
        // Starting on the blank entry makes text_of return it, which compose_list_notice reads as
        // nothing picked.
        list->setCurrentRow(0);
        // The viewport, not the list, gets the property and the filter, because its width is what
        // fit_columns divides.
        list->viewport()->setProperty(kColumnsProperty, c.columns);
        list->viewport()->installEventFilter(this);
        fit_columns(list, c.columns);
    }
}

// Builds the menu for a button from its object name, which selects both the word source and the
// box written to; a null button or an unknown name gives null. The caller owns the result and may
// get a menu with no entries.
std::unique_ptr<QMenu> SendAids::make_menu(const QAbstractButton* button) const {
    if (button == nullptr) return nullptr;
    const QString name = button->objectName();
    std::vector<std::string> words;
    int page = 0;
    bool goods_submenus = false;
    if (name == QLatin1String("cykeywordbtn")) {
        page = 1;
        vocabulary_.get_phrases("常用短语", words, true);
    } else if (name == QLatin1String("cywordbtn")) {
        // The category is the caption without its brackets: "【货物小类】".
        page = 2;
        QString category = button->text();
        category.remove(QStringLiteral("【")).remove(QStringLiteral("】"));
        vocabulary_.get_phrases(category.toStdString(), words, true);
        goods_submenus = true;
    } else if (name.startsWith(QLatin1String("localkw")) && name.endsWith(QLatin1String("btn"))) {
        // Position 7 follows "localkw": "localkw2btn" gives box 2. A character that is no digit
        // becomes 0 and is turned away below.
        page = name.mid(7, 1).toInt();
        if (page < 1 || page > 3) return nullptr;
        // The user's own feature keywords, newest first, then the account's local keywords.
        try {
            words = FeatureKeywordStore(dialog_.context().db).words();
        } catch (const CppSQLite3Exception&) {
            // Only the account's words.
        }
        vocabulary_.get_phrases(CKeyWordList::kLocalKeywordCategory, words, false);
    } else {
        return nullptr;
    }
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(name + QStringLiteral("_menu"));
    QPlainTextEdit* target = box(page);
    auto add = [this, target](QMenu* to, const std::string& w) {
        QAction* a = to->addAction(menu_caption(w));
        // The action inserts the word itself, not the caption: "A&B" is listed as "A&&B" but
        // written as "A&B".
        const QString text = str(w);
        connect(a, &QAction::triggered, this, [target, text] { insert_into(target, text); });
    };
    for (const std::string& w : words) {
        std::vector<std::string> goods;
        if (goods_submenus) vocabulary_.get_goods(w, goods, true);
        // A word without goods can be inserted directly; one with goods only opens a submenu and
        // is not itself an entry.
        if (goods.empty()) {
            add(menu.get(), w);
            continue;
        }
        QMenu* sub = menu->addMenu(menu_caption(w));
        for (const std::string& g : goods) add(sub, g);
    }
    return menu;
}

void SendAids::show_menu(QAbstractButton* button) {
    std::unique_ptr<QMenu> made = make_menu(button);
    if (made == nullptr || made->isEmpty()) return;
    // Owned by the window and shown without a nested event loop.
    QMenu* menu = made.release();
    // setParent without flags would reset them and the menu would no longer be a popup window.
    menu->setParent(&dialog_, menu->windowFlags());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

QuickComposeForm SendAids::page1_form() const {
    QuickComposeForm f;
    auto s = [this](const char* name) { return text_of(QString::fromLatin1(name)).toStdString(); };
    f.route = {s("from_city1"), s("from_town1"), s("to_city1"), s("to_town1")};
    auto* goods = find_control<QRadioButton>(root_, QStringLiteral("goodstype1"));
    f.type = goods == nullptr || goods->isChecked() ? notice_type::kCargo : notice_type::kTrucks;
    f.goods = s("have_goods");
    f.goods_count = s("goodsnum");
    f.goods_unit = s("haveunit");
    f.truck_count = s("carsedt");
    f.truck_length = s("carlongedt");
    f.truck_type = s("cartypecmb");
    f.freight = s("costedt");
    f.freight_text = s("costdescribe");
    f.freight_unit = s("costunit");
    return f;
}

ListComposeForm SendAids::page3_form() const {
    ListComposeForm f;
    auto s = [this](const char* name) { return text_of(QString::fromLatin1(name)).toStdString(); };
    f.route = {s("from_city3"), s("from_town3"), s("to_city3"), s("to_town3")};
    auto* goods = find_control<QRadioButton>(root_, QStringLiteral("goodstype3"));
    f.type = goods == nullptr || goods->isChecked() ? notice_type::kCargo : notice_type::kTrucks;
    f.goods = s("goodslist");
    f.goods_count = s("goodsnumcmb");
    f.goods_unit = s("goodsunitcmb");
    f.truck_count = s("carnumcmb");
    f.truck_length = s("carlonglist");
    f.truck_type = s("cartypelist");
    f.price = s("pricecmb");
    f.price_unit = s("priceunit");
    return f;
}

namespace {

// Adds a composed notice at the end of the box, after ";" when it holds text already.
void append_to(QPlainTextEdit* box, const std::string& notice) {
    if (box == nullptr) return;
    const std::string existing = box->toPlainText().toStdString();
    const std::string whole = append_notice(existing, notice);
    QTextCursor cursor(box->document());
    cursor.movePosition(QTextCursor::End);
    // Only the added part is inserted, so earlier text and the undo history stay: with "有货" in the
    // box and the notice "求车", whole is "有货;求车" and ";求车" is written. The offset is in UTF-8
    // bytes, which fits because whole begins with existing.
    cursor.insertText(str(whole.substr(existing.size())));
}

}  // namespace

void SendAids::compose_page1() { append_to(box(1), compose_quick_notice(page1_form())); }

void SendAids::compose_page3() { append_to(box(3), compose_list_notice(page3_form())); }

// Runs last in the constructor and covers the controls present then; a control added later would
// not open the keypad.
void SendAids::watch_focus() {
    for (QWidget* w : root_->findChildren<QWidget*>()) {
        if (w->focusPolicy() != Qt::NoFocus) w->installEventFilter(this);
    }
}

// Watches without consuming: each path returns false, so the control still handles its event.
bool SendAids::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        const QVariant columns = watched->property(kColumnsProperty);
        if (columns.isValid()) {
            if (auto* list = qobject_cast<QListWidget*>(watched->parent()))
                fit_columns(list, columns.toInt());
        }
        return false;
    }
    if (event->type() != QEvent::FocusIn) return false;
    // Coming back to the window (from the keypad, say) is not the publisher choosing a
    // field: only a focus the publisher moved counts.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (w == nullptr) return false;
    // Recorded for any watched control, not only number fields, so moving on to a plain field
    // before the timer fires means no keypad.
    focused_ = w;
    // The field's lower-left corner in screen coordinates, where the keypad's upper-left corner
    // will go.
    focused_corner_ = w->mapToGlobal(QPoint(0, w->height()));
    timers_->start(kPickerTimer, kPickerDelayMs);
    return false;
}

void SendAids::timer(int id) {
    if (id != kPickerTimer) return;
    // Stopped at once, so one focus change leads to at most one keypad.
    timers_->stop(kPickerTimer);
    if (focused_ == nullptr || !is_number_field(focused_)) return;
    // The name alone is not enough, as the keypad edits a QLineEdit; a drop-down with such a name
    // is passed over.
    auto* field = qobject_cast<QLineEdit*>(focused_.data());
    if (field == nullptr) return;
    if (picker_ != nullptr) picker_->close();
    picker_ = new CNumberPicker(focused_corner_.x(), focused_corner_.y(), field, &dialog_);
    picker_->show();
    picker_->raise();
    // CNumberPicker closes on losing activation only after it has been active, so it is activated
    // here for a click elsewhere to close it.
    picker_->activateWindow();
}

}  // namespace kemo
