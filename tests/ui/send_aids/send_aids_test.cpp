// The publishing aids in the publishing windows, logged in to a reference server on
// ephemeral loopback ports: the quick-compose forms and their rows, word buttons, region
// and route pickers, phrase and local-keyword menus, the compose box's edit menu (and its
// absence for the accounts of 青岛 and 徐州), the keypad of the number fields with timer
// 204, and the single-box window's tile panel. The keypad and the tile panel are also
// drawn to PNG files for a look.
#include "ui/send/send_aids.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <algorithm>
#include <memory>

#include "app/client_startup.h"
#include "db/feature_keyword_store.h"
#include "dev_server.h"
#include "info/city_list.h"
#include "manual_timers.h"
#include "server_options.h"
#include "test_main.h"
#include "ui/accessibility.h"
#include "ui/main/main_frame.h"
#include "ui/send/compose_box_menu.h"
#include "ui/send/number_picker.h"
#include "ui/send/send_dialog.h"
#include "ui/send/send_yz_aids.h"
#include "ui/send/send_yz_dialog.h"
#include "ui/widgets/rich_label.h"
#include "window_test_base.h"

namespace kemo {

using namespace test;

namespace {

// Searches the whole tree below `window` and gives null when the name is missing or belongs to
// another type. Several tests use the result without a check, so a renamed control ends the run
// there instead of failing a comparison.
template <typename T = QWidget>
T* find(QObject* window, const char* name) {
    return window->findChild<T*>(QString::fromLatin1(name));
}

// The button named `name` with the caption `caption` (many word buttons share a name).
QAbstractButton* button(QWidget* window, const char* name, const QString& caption) {
    // Takes the first match, so two buttons with equal name and caption cannot be told apart here.
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>(QString::fromLatin1(name))) {
        if (b->text() == caption) return b;
    }
    return nullptr;
}

// True means that the button was found. QAbstractButton::click() does nothing on a disabled
// button, so the tests check the resulting text as well.
bool click(QWidget* window, const char* name, const QString& caption) {
    QAbstractButton* b = button(window, name, caption);
    if (b == nullptr) return false;
    b->click();
    return true;
}

// Selects by visible text and reports false if the entry is absent. setCurrentIndex emits
// currentIndexChanged only when the index really changes, so choosing the present entry triggers
// no refill of dependent boxes.
bool choose(QWidget* window, const char* combo, const QString& text) {
    auto* box = find<QComboBox>(window, combo);
    const int at = box != nullptr ? box->findText(text) : -1;
    if (at < 0) return false;
    box->setCurrentIndex(at);
    return true;
}

// The exact match matters for the blank entry: " " must find that entry and not one that merely
// contains a space.
bool pick(QWidget* window, const char* list, const QString& text) {
    auto* l = find<QListWidget>(window, list);
    const QList<QListWidgetItem*> found =
        l != nullptr ? l->findItems(text, Qt::MatchExactly) : QList<QListWidgetItem*>();
    if (found.isEmpty()) return false;
    l->setCurrentItem(found.front());
    return true;
}

// The placeholder lets a missing box fail the comparison with a telling text instead of a null
// access.
QString combo_text(QWidget* window, const char* combo) {
    auto* box = find<QComboBox>(window, combo);
    return box != nullptr ? box->currentText() : QStringLiteral("(missing)");
}

// Separators are skipped, so positions in this list can differ from those in menu->actions().
QStringList captions(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions) {
        if (!a->isSeparator()) out << a->text();
    }
    return out;
}

QAction* action(QMenu* menu, const QString& caption) {
    for (QAction* a : menu->actions()) {
        if (a->text() == caption) return a;
    }
    return nullptr;
}

// The order is that of tiles(), so an index found here can be used to click the same tile.
QStringList tile_texts(const SendYZAids& aids) {
    QStringList out;
    for (QAbstractButton* b : aids.tiles()) out << b->text();
    return out;
}

// The menu a right click on the box shows now, if any (closed again by the caller).
QMenu* right_click(QPlainTextEdit* box) {
    // The event goes to the viewport because that is the child widget which gets the mouse in a
    // scroll area. sendEvent returns after the handler has run, so a menu opened with popup() is
    // already the active popup; a handler that blocked in exec() would never let the test go on.
    // Null means no menu came up.
    const QPoint at(10, 10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, box->viewport()->mapToGlobal(at));
    QApplication::sendEvent(box->viewport(), &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Closing one popup can uncover another below it, hence the loop. The deferred deletes are then
// carried out by hand, since otherwise they would wait for an event loop and closed menus could
// still be found as children.
void close_popups() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A publishing window, shown and active, as the publisher sees it. The main window may
// take the activation back once more as its own start settles.
bool show_active(QWidget* window) {
    // Focus events and popups depend on the active window, and activation comes from the window
    // system with a delay. Up to 100 tries of 10 ms allow it about one second; the result tells
    // the caller whether it worked.
    window->show();
    for (int tries = 0; tries < 100 && !window->isActiveWindow(); ++tries) {
        window->activateWindow();
        QTest::qWait(10);
    }
    return window->isActiveWindow();
}

}  // namespace

// One server, one logged-in desk and one main window serve the whole suite, while the timer log is
// new for each test. Tests therefore open their own publishing windows and must undo what they
// store in the desk's database.
class SendAidsTest : public QObject {
    Q_OBJECT

    QTemporaryDir accounts_dir_;
    // Started in initTestCase and stopped last, after its client is gone.
    std::unique_ptr<DevServer> server_;
    RecordingPrompter prompter_;
    std::unique_ptr<Desk> desk_;
    // A QPointer turns null if the window is deleted elsewhere, which keeps the delete in
    // cleanupTestCase harmless.
    QPointer<MainFrame> frame_;
    // What the manual timers write down: `running` maps a timer's id to its interval in
    // milliseconds. The tests read it and fire timers by id, so none of them waits for real time.
    std::shared_ptr<TimerLog> timers_;

    // The shipped accounts and two more whose accounts belong to 青岛 and 徐州 (their
    // CreateCity); they follow 杭州 like "demo".
    QString write_accounts() {
        // An empty string returned from here means that a file could not be opened; initTestCase
        // checks for it.
        QFile shipped(QString::fromStdString(DevServer::default_accounts_file()));
        if (!shipped.open(QIODevice::ReadOnly)) return QString();
        QJsonObject root = QJsonDocument::fromJson(shipped.readAll()).object();
        QJsonArray accounts = root.value(QStringLiteral("accounts")).toArray();
        // The whole "demo" object serves as a template, so the two new accounts differ from it in
        // just the four fields set below.
        QJsonObject demo;
        for (const QJsonValue& a : accounts) {
            if (a.toObject().value(QStringLiteral("Account")).toString() == QLatin1String("demo"))
                demo = a.toObject();
        }
        // Gives 5101 to "qingdao" and 5102 to "xuzhou". The ids have to stay apart from those in
        // the shipped file.
        int id = 5101;
        for (const auto& [account, city] : {std::pair{"qingdao", "青岛"}, {"xuzhou", "徐州"}}) {
            QJsonObject copy = demo;
            copy[QStringLiteral("Account")] = QString::fromLatin1(account);
            copy[QStringLiteral("Name")] = QString::fromLatin1(account);
            copy[QStringLiteral("UserID")] = id++;
            copy[QStringLiteral("CreateCity")] = QString::fromUtf8(city);
            accounts.append(copy);
        }
        // `accounts` is a copy of the array in `root`, so the extended one has to be put back
        // before writing.
        root[QStringLiteral("accounts")] = accounts;
        // The file lies in the temporary directory, which is removed together with the test
        // object. `out` is closed when the function returns, so its content is on disk before the
        // server gets the path.
        const QString path = accounts_dir_.filePath(QStringLiteral("accounts.json"));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly)) return QString();
        out.write(QJsonDocument(root).toJson());
        return path;
    }

    // The page index starts at 0 while compose_box() counts from 1: open_send(0) goes with
    // compose_box(1), and open_send(2) with compose_box(3).
    std::unique_ptr<SendDialog> open_send(int page) {
        return std::make_unique<SendDialog>(desk_->context(), frame_, page);
    }

  private slots:
    // The order matters: the accounts file must exist before the server is built with it, the
    // server must have started before its ports are asked for, and the prompter must be in place
    // before the login can show anything.
    void initTestCase() {
        const QString accounts = write_accounts();
        QVERIFY(!accounts.isEmpty());
        ServerOptions options;
        // Port 0 lets the system choose a free port, so parallel runs do not collide; the real
        // numbers are read back below.
        options.sotp_port = 0;
        options.probe_port = 0;
        options.http_port = 0;
        options.history = 400;
        options.seed = 17;
        options.accounts_file = accounts.toStdString();
        server_ = std::make_unique<DevServer>(options);
        server_->start();
        prepare_application();
        set_prompter(&prompter_);
        desk_ = std::make_unique<Desk>(server_->sotp_port(), server_->probe_port());
        frame_ = log_in(*desk_, "demo");
        QVERIFY(frame_ != nullptr);
        // The start of the routes is filled from this city, so most expected texts in this file
        // begin with it.
        QCOMPARE(desk_->client->current_city(), std::string("杭州"));
    }

    void init() {
        // The factory is replaced before a test opens its window, so that window's timers report
        // to the fresh log. The lambda holds its own share of the log, which keeps it alive for
        // timers that outlast the test's use of it.
        timers_ = std::make_shared<TimerLog>();
        desk_->context().make_timers = [log = timers_] {
            return std::make_unique<ManualTimers>(log);
        };
        prompter_.shown.clear();
    }

    // Qt Test also calls this after a failed check, so a menu left open by one test cannot be
    // taken for the next one's.
    void cleanup() { close_popups(); }

    void cleanupTestCase() {
        // Taken down in reverse order: the main window before the desk it was logged in on, the
        // prompter unhooked before its member is destroyed, and the server once no client is left.
        delete frame_;
        desk_.reset();
        set_prompter(nullptr);
        server_->stop();
    }

    void page1_quick_compose_follows_the_type() {
        auto d = open_send(0);
        QWidget* w = d.get();
        QCOMPARE(combo_text(w, "from_city1"), QStringLiteral("杭州"));
        QCOMPARE(combo_text(w, "from_town1"), QStringLiteral("无"));
        // Choosing the province fills the city and town boxes after it. The city is not set here,
        // yet the route must read "杭州->上海".
        QVERIFY(choose(w, "to_prov1", QStringLiteral("上海")));
        QCOMPARE(combo_text(w, "to_town1"), QStringLiteral("无"));
        QVERIFY(choose(w, "have_goods", QStringLiteral("零担")));
        // The goods unit is left alone; the "吨" in the expected text is the drop-down's initial
        // choice.
        find<QLineEdit>(w, "goodsnum")->setText(QStringLiteral("5"));
        find<QLineEdit>(w, "carsedt")->setText(QStringLiteral("1"));
        find<QLineEdit>(w, "carlongedt")->setText(QStringLiteral("6.8"));
        QVERIFY(choose(w, "costdescribe", QStringLiteral("价格面议")));
        QVERIFY(click(w, "crtaddbtn", QStringLiteral("生成添加")));
        const QString cargo = QStringLiteral("杭州->上海,有零担5吨,求1辆6.8米车,价格面议");
        QCOMPARE(d->compose_box(1)->toPlainText(), cargo);

        // Trucks: the truck row comes first and the labels change places.
        auto* rows = qobject_cast<QBoxLayout*>(find(w, "quickcreate")->layout());
        // The position inside the layout is compared and not pixel coordinates, so the window need
        // not be shown.
        QCOMPARE(rows->indexOf(find(w, "goodslayout")), 0);
        find<QRadioButton>(w, "carstype1")->setChecked(true);
        QCOMPARE(rows->indexOf(find(w, "carlayout")), 0);
        QCOMPARE(rows->indexOf(find(w, "goodslayout")), 1);
        // The labels keep their places and exchange their words: "txthave" now reads 求, because
        // the goods row it belongs to is the one sought. The text includes the font markup, which
        // has to survive the exchange.
        QCOMPARE(find<CRichLabel>(w, "txthave")->text(), QStringLiteral("{f 微软雅黑 13}求{/f}"));
        QCOMPARE(find<CRichLabel>(w, "txtrequest")->text(),
                 QStringLiteral("{f 微软雅黑 13}有{/f}"));
        // The box still holds the first notice, so this press also shows that a new one is
        // appended after ";" and does not replace it.
        QVERIFY(click(w, "crtaddbtn", QStringLiteral("生成添加")));
        QCOMPARE(d->compose_box(1)->toPlainText(),
                 cargo + QStringLiteral(";杭州->上海,有1辆6.8米车,求零担5吨,价格面议"));
        // The other compose boxes are left alone.
        QVERIFY(d->compose_box(2)->toPlainText().isEmpty());

        // Switching back must restore both the row order and the labels, so the exchange has to
        // depend on the chosen type and not merely toggle.
        find<QRadioButton>(w, "goodstype1")->setChecked(true);
        QCOMPARE(rows->indexOf(find(w, "goodslayout")), 0);
        QCOMPARE(find<CRichLabel>(w, "txthave")->text(), QStringLiteral("{f 微软雅黑 13}有{/f}"));
        // A freight figure goes before the description, with its unit.
        d->compose_box(1)->clear();
        // "价格面议" is still chosen in its box; the figure has to displace it without that box being
        // reset.
        find<QLineEdit>(w, "costedt")->setText(QStringLiteral("300"));
        QVERIFY(choose(w, "costunit", QStringLiteral("方")));
        QVERIFY(click(w, "crtaddbtn", QStringLiteral("生成添加")));
        QCOMPARE(d->compose_box(1)->toPlainText(),
                 QStringLiteral("杭州->上海,有零担5吨,求1辆6.8米车,300元/方"));
    }

    void page1_start_only() {
        // Nothing is entered: the start city comes from the login, and the preset units must stay
        // out of the text.
        auto d = open_send(0);
        QVERIFY(click(d.get(), "crtaddbtn", QStringLiteral("生成添加")));
        QCOMPARE(d->compose_box(1)->toPlainText(), QStringLiteral("杭州有货,求车"));
    }

    void page3_lists_and_compose() {
        auto d = open_send(2);
        // The grid widths checked below come from the width of the viewport, so the window gets a
        // fixed size and is shown, which carries out the layout.
        d->resize(620, 620);
        QVERIFY(show_active(d.get()));
        QWidget* w = d.get();
        // `entries` leaves out the blank first entry, so the goods list with 28 has a count of 29.
        // `columns` is the number that the list aims for, not one that it must reach.
        const struct {
            const char* name;
            int entries, columns;
            const char* first;
        } lists[] = {{"goodslist", 28, 3, "整车"},
                     {"carlonglist", 20, 5, "4.2米"},
                     {"cartypelist", 18, 4, "挂车"},
                     {"priceunit", 16, 2, "元/车"}};
        for (const auto& l : lists) {
            auto* list = find<QListWidget>(w, l.name);
            QVERIFY2(list != nullptr, l.name);
            QCOMPARE(list->count(), l.entries + 1);
            QCOMPARE(list->item(0)->text(), QStringLiteral(" "));
            QCOMPARE(list->item(1)->text(), QString::fromUtf8(l.first));
            QCOMPARE(list->currentRow(), 0);
            // Columns of rows 20 high, filled top to bottom first; never so narrow that an
            // entry is cut short.
            QCOMPARE(list->gridSize().height(), 20);
            // A lower bound, since long entries may widen the grid and leave fewer columns. The
            // division is between integers: a viewport 302 wide with 3 columns asks for at least
            // 100.
            QVERIFY(list->gridSize().width() >= list->viewport()->width() / l.columns);
            for (int i = 0; i < list->count(); ++i) {
                QVERIFY2(list->fontMetrics().horizontalAdvance(list->item(i)->text()) <
                             list->gridSize().width(),
                         qPrintable(list->item(i)->text()));
            }
            // Entry 1 must lie straight below entry 0, at the same left edge and 20 lower; a list
            // filled row by row would put it to the right.
            const QRect first = list->visualItemRect(list->item(0));
            const QRect second = list->visualItemRect(list->item(1));
            QCOMPARE(second.left(), first.left());
            QCOMPARE(second.top(), first.top() + 20);
        }
        // The goods list is wide enough for its three columns.
        auto* goods = find<QListWidget>(w, "goodslist");
        // Here the bound is met exactly, so no goods entry is so long that it costs a column.
        QCOMPARE(goods->gridSize().width(), goods->viewport()->width() / 3);
        QVERIFY(pick(w, "goodslist", QStringLiteral("零担")));
        find<QLineEdit>(w, "goodsnumcmb")->setText(QStringLiteral("5"));
        QVERIFY(pick(w, "carlonglist", QStringLiteral("9.6米")));
        find<QLineEdit>(w, "pricecmb")->setText(QStringLiteral("300"));
        QVERIFY(pick(w, "priceunit", QStringLiteral("元/吨")));
        // No truck count is given, so the length stands alone before "车": "求9.6米车".
        QVERIFY(click(w, "crtadd3btn", QStringLiteral("生 成 信 息")));
        QCOMPARE(d->compose_box(3)->toPlainText(),
                 QStringLiteral("杭州有零担5吨,求9.6米车,300元/吨"));

        auto* row = qobject_cast<QBoxLayout*>(find(w, "quick3HL")->layout());
        QCOMPARE(row->indexOf(find(w, "quick3Goods")), 0);
        find<QRadioButton>(w, "carstype3")->setChecked(true);
        QCOMPARE(row->indexOf(find(w, "quick3Cars")), 0);
        // Equal stretch has to hold after the exchange too, so that both halves keep sharing the
        // width evenly.
        QCOMPARE(row->stretch(0), row->stretch(1));
        d->compose_box(3)->clear();
        // The blank entry is nothing picked; the unit alone is the freight.
        QVERIFY(pick(w, "carlonglist", QStringLiteral(" ")));
        find<QLineEdit>(w, "pricecmb")->clear();
        QVERIFY(click(w, "crtadd3btn", QStringLiteral("生 成 信 息")));
        QCOMPARE(d->compose_box(3)->toPlainText(), QStringLiteral("杭州有车,求零担5吨,元/吨"));
    }

    void page2_word_buttons() {
        auto d = open_send(1);
        QWidget* w = d.get();
        QPlainTextEdit* box = d->compose_box(2);
        // textCursor() hands out a copy, so moving the caret takes effect only with
        // setTextCursor(). Position 1 lies between "a" and "b", which shows that words go in at
        // the caret and not at the end.
        box->setPlainText(QStringLiteral("ab"));
        QTextCursor caret = box->textCursor();
        caret.setPosition(1);
        box->setTextCursor(caret);
        QVERIFY(click(w, "addkeybtn", QStringLiteral("重货")));
        QCOMPARE(box->toPlainText(), QStringLiteral("a重货b"));
        QVERIFY(click(w, "addkeybtn", QStringLiteral("空格")));
        QCOMPARE(box->toPlainText(), QStringLiteral("a重货 b"));
        // The caret stands behind the space just inserted, so the deletion takes that space and
        // not a letter of the earlier text.
        QVERIFY(click(w, "addkeybtn", QStringLiteral("<-退格")));
        QCOMPARE(box->toPlainText(), QStringLiteral("a重货b"));
        QVERIFY(click(w, "addkeybtn", QStringLiteral("7")));
        QVERIFY(click(w, "addkeybtn", QStringLiteral("->")));
        QCOMPARE(box->toPlainText(), QStringLiteral("a重货7->b"));
        // With a selection: the one character before its end goes.
        caret.setPosition(1);
        // Positions 1 to 3 in "a重货7->b" select "重货". Just "货" goes, unlike the Backspace key,
        // which would remove the whole selection.
        caret.setPosition(3, QTextCursor::KeepAnchor);
        box->setTextCursor(caret);
        QVERIFY(click(w, "addkeybtn", QStringLiteral("<-退格")));
        QCOMPARE(box->toPlainText(), QStringLiteral("a重7->b"));
        // A selection is replaced by a word.
        caret = box->textCursor();
        caret.setPosition(0);
        // Positions 0 to 2 select "a重", which gives way to the inserted "货源：".
        caret.setPosition(2, QTextCursor::KeepAnchor);
        box->setTextCursor(caret);
        QVERIFY(click(w, "addkeybtn", QStringLiteral("货源：")));
        QCOMPARE(box->toPlainText(), QStringLiteral("货源：7->b"));
        // Nothing before the caret: nothing to delete.
        caret = box->textCursor();
        // The caret is at position 0 without a selection; the text must stay as it is, and the
        // character after the caret must not be taken in its place.
        caret.setPosition(0);
        box->setTextCursor(caret);
        QVERIFY(click(w, "addkeybtn", QStringLiteral("<-退格")));
        QCOMPARE(box->toPlainText(), QStringLiteral("货源：7->b"));
        // A user who composes only with the aids has a read-only box: the aids still write.
        box->setReadOnly(true);
        box->moveCursor(QTextCursor::End);
        QVERIFY(click(w, "addkeybtn", QStringLiteral("急")));
        QVERIFY(click(w, "addkeybtn", QStringLiteral("空格")));
        QCOMPARE(box->toPlainText(), QStringLiteral("货源：7->b急 "));
        QVERIFY(click(w, "addkeybtn", QStringLiteral("<-退格")));
        QCOMPARE(box->toPlainText(), QStringLiteral("货源：7->b急"));
        // Every word button of the page: 9 words, 10 digits, 10 signs, 59 characters, 3 signs.
        QCOMPARE(w->findChildren<QAbstractButton*>(QStringLiteral("addkeybtn")).size(), 91);
    }

    void page2_region_and_route_pickers() {
        auto d = open_send(1);
        QWidget* w = d.get();
        QPlainTextEdit* box = d->compose_box(2);
        // Picking the province sets the city and then the town to their first entries, so the
        // three buttons below have something to add without further choices.
        QVERIFY(choose(w, "to_prov2", QStringLiteral("浙江")));
        QCOMPARE(combo_text(w, "to_city2"), QStringLiteral("杭州"));
        // The word picker's towns have no "无".
        QCOMPARE(combo_text(w, "to_town2"), QStringLiteral("上城"));
        // Each button adds one name at the caret with nothing between, so three presses join to
        // "浙江杭州上城".
        QVERIFY(click(w, "addprovbtn", QStringLiteral("添加省")));
        QVERIFY(click(w, "addcitybtn", QStringLiteral("添加市")));
        QVERIFY(click(w, "addtownbtn", QStringLiteral("添加县")));
        QCOMPARE(box->toPlainText(), QStringLiteral("浙江杭州上城"));

        box->clear();
        // A second, separate picker: its town boxes do start with "无", which leaves the town out
        // of the route.
        QVERIFY(choose(w, "to_prov4", QStringLiteral("上海")));
        QCOMPARE(combo_text(w, "to_town4"), QStringLiteral("无"));
        QCOMPARE(combo_text(w, "from_town2"), QStringLiteral("无"));
        QVERIFY(click(w, "addtocitybtn", QStringLiteral("添加线路")));
        QCOMPARE(box->toPlainText(), QStringLiteral("杭州->上海"));
        box->clear();
        // The start towns offered are those of the current city. Chosen towns follow their city
        // directly, on both sides of the arrow.
        QVERIFY(choose(w, "from_town2", QStringLiteral("西湖")));
        QVERIFY(choose(w, "to_town4", QStringLiteral("浦东")));
        QVERIFY(click(w, "addtocitybtn", QStringLiteral("添加线路")));
        QCOMPARE(box->toPlainText(), QStringLiteral("杭州西湖->上海浦东"));
    }

    void phrase_menus() {
        auto d = open_send(0);
        QWidget* w = d.get();
        auto* aids = d->findChild<SendAids*>();
        QVERIFY(aids != nullptr);

        // make_menu builds the menu without showing it and hands it to the caller, so its entries
        // can be read and triggered with no popup on screen.
        auto phrases = aids->make_menu(button(w, "cykeywordbtn", QStringLiteral("【常用短语】")));
        QVERIFY(phrases != nullptr);
        const QStringList all = captions(phrases->actions());
        QCOMPARE(all.size(), 35);
        QCOMPARE(all.front(), QStringLiteral("今定明装"));
        QCOMPARE(all.at(2), QStringLiteral("今晚装货v 明早装货"));
        QCOMPARE(all.back(), QStringLiteral("货到就卸，不压车！"));
        // The third phrase contains a space and a letter, so it shows that a caption is inserted
        // unchanged.
        phrases->actions().at(2)->trigger();
        QCOMPARE(d->compose_box(1)->toPlainText(), QStringLiteral("今晚装货v 明早装货"));

        // Categories of goods open submenus of their words.
        auto small = aids->make_menu(button(w, "cywordbtn", QStringLiteral("【货物小类】")));
        QCOMPARE(
            captions(small->actions()),
            (QStringList{QStringLiteral("其它"), QStringLiteral("蔬菜"), QStringLiteral("水果")}));
        // A category entry carries a submenu and is not itself a word to insert.
        for (QAction* a : small->actions()) QVERIFY(a->menu() != nullptr);
        QMenu* other = small->actions().at(0)->menu();
        QCOMPARE(other->actions().size(), 19);
        QCOMPARE(other->actions().front()->text(), QStringLiteral("煤炭"));
        QCOMPARE(other->actions().back()->text(), QStringLiteral("收割机"));
        QMenu* vegetables = small->actions().at(1)->menu();
        QCOMPARE(vegetables->actions().size(), 11);
        // The window was opened on its first page, yet the word lands in box 2: the button's page
        // decides the target, not the page in view.
        action(vegetables, QStringLiteral("大蒜"))->trigger();
        QCOMPARE(d->compose_box(2)->toPlainText(), QStringLiteral("大蒜"));
        QVERIFY(d->compose_box(1)->toPlainText() == QStringLiteral("今晚装货v 明早装货"));

        // "其它" of the phrase list: plain words, no submenu.
        auto others = aids->make_menu(button(w, "cywordbtn", QStringLiteral("【其它】")));
        QCOMPARE(others->actions().size(), 19);
        QCOMPARE(others->actions().front()->text(), QStringLiteral("长"));
        QCOMPARE(others->actions().back()->text(), QStringLiteral("北"));
        for (QAction* a : others->actions()) QVERIFY(a->menu() == nullptr);
        // Mixed: only the goods categories among the middle classes open submenus.
        auto middle = aids->make_menu(button(w, "cywordbtn", QStringLiteral("【货物中类】")));
        // Collected in menu order, so the comparison checks both which entries have a submenu and
        // their sequence.
        QStringList with_submenu;
        for (QAction* a : middle->actions()) {
            if (a->menu() != nullptr) with_submenu << a->text();
        }
        QCOMPARE(with_submenu, (QStringList{QStringLiteral("农产品"), QStringLiteral("原料"),
                                            QStringLiteral("食物食品类"), QStringLiteral("牲畜")}));
        // Every category button has words.
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>(QStringLiteral("cywordbtn")))
            QVERIFY2(!aids->make_menu(b)->isEmpty(), qPrintable(b->text()));

        // The button shows its menu under itself, without waiting for it.
        QAbstractButton* phrase_button = button(w, "cykeywordbtn", QStringLiteral("【常用短语】"));
        // A popup needs a shown window to place itself. click() must return with the menu still
        // open, or the lines after it would not run until the menu closed.
        QVERIFY(show_active(w));
        phrase_button->click();
        auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(shown != nullptr);
        QCOMPARE(shown->objectName(), QStringLiteral("cykeywordbtn_menu"));
        // Under the button's left edge, moved left or up only as far as the screen needs.
        const QRect screen = phrase_button->screen()->availableGeometry();
        const int wanted_x = phrase_button->mapToGlobal(QPoint(0, 0)).x();
        // QRect::right() is the last column inside the rectangle, hence the + 1. On a screen from
        // 0 to 1919 a menu 200 wide can start at 1720 at most; a button further right gets its
        // menu moved left to there.
        QCOMPARE(shown->pos().x(), std::min(wanted_x, screen.right() + 1 - shown->width()));
    }

    void local_keyword_menus() {
        FeatureKeywordStore store(desk_->db);
        // Written straight to the desk's database, the one the window's menus read through its
        // context. The user's own words come first, newest on top, and the towns of the current
        // city follow.
        store.add("冷链");
        store.add("专线直达");  // the newest
        auto d = open_send(0);
        auto* aids = d->findChild<SendAids*>();
        const QStringList expected{QStringLiteral("专线直达"), QStringLiteral("冷链"),
                                   QStringLiteral("萧山"), QStringLiteral("余杭"),
                                   QStringLiteral("富阳")};
        // One window serves the three pages: each button must offer the same list but write into
        // its own page's box.
        for (int page = 1; page <= 3; ++page) {
            const QString name = QStringLiteral("localkw%1btn").arg(page);
            auto* b = d->findChild<QAbstractButton*>(name);
            QVERIFY2(b != nullptr, qPrintable(name));
            auto menu = aids->make_menu(b);
            QCOMPARE(captions(menu->actions()), expected);
            action(menu.get(), QStringLiteral("余杭"))->trigger();
            QCOMPARE(d->compose_box(page)->toPlainText(), QStringLiteral("余杭"));
        }
        // The database outlives this test, so the added words are taken out again.
        for (const FeatureKeyword& k : store.newest_first()) store.remove(k.id);
    }

    void compose_box_menu() {
        auto d = open_send(0);
        QVERIFY(show_active(d.get()));
        QPlainTextEdit* box = d->compose_box(1);
        box->setPlainText(QStringLiteral("杭州有货"));
        // Emptied so that the text found later can only have come from the Copy entry.
        QApplication::clipboard()->clear();
        QMenu* menu = right_click(box);
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->objectName(), QStringLiteral("RichEditMenu"));
        // Four entries are counted without separators. The separator at index 3 shows that three
        // of them come before it.
        QCOMPARE(captions(menu->actions()).size(), 4);
        QCOMPARE(menu->actions().at(3)->isSeparator(), true);
        // Nothing is selected yet, so there is nothing to cut or copy.
        QVERIFY(!find<QAction>(menu, "Menu_Cut")->isEnabled());
        QVERIFY(!find<QAction>(menu, "Menu_Copy")->isEnabled());
        find<QAction>(menu, "Menu_SelAll")->trigger();
        // trigger() runs the action but leaves the popup open, so it is closed by hand before the
        // next right click.
        menu->close();
        QCOMPARE(box->textCursor().selectedText(), QStringLiteral("杭州有货"));

        // A new right click is needed because the entries are judged by the selection at the time
        // the menu is made.
        menu = right_click(box);
        QVERIFY(find<QAction>(menu, "Menu_Cut")->isEnabled());
        QVERIFY(find<QAction>(menu, "Menu_Copy")->isEnabled());
        find<QAction>(menu, "Menu_Copy")->trigger();
        menu->close();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("杭州有货"));

        // Moving to the end drops the selection; otherwise the paste would replace the text
        // instead of doubling it.
        box->moveCursor(QTextCursor::End);
        menu = right_click(box);
        QVERIFY(find<QAction>(menu, "Menu_Paste")->isEnabled());
        find<QAction>(menu, "Menu_Paste")->trigger();
        menu->close();
        QCOMPARE(box->toPlainText(), QStringLiteral("杭州有货杭州有货"));

        // A read-only box (a user who composes with the aids only) copies but takes nothing.
        box->setReadOnly(true);
        // Selecting works in a read-only box, so Cut and Paste are refused here because of the
        // read-only state and not for want of a selection.
        box->selectAll();
        auto read_only = ComposeBoxMenu::make_menu(box);
        QVERIFY(find<QAction>(read_only.get(), "Menu_Copy")->isEnabled());
        QVERIFY(!find<QAction>(read_only.get(), "Menu_Cut")->isEnabled());
        QVERIFY(!find<QAction>(read_only.get(), "Menu_Paste")->isEnabled());
        // No menu over a disabled box.
        box->setEnabled(false);
        QVERIFY(right_click(box) == nullptr);
    }

    // Each row logs in with one of the accounts added by write_accounts(), whose own city differs
    // from the current city 杭州.
    void no_compose_box_menu_for_some_cities_data() {
        QTest::addColumn<QString>("account");
        QTest::newRow("青岛") << QStringLiteral("qingdao");
        QTest::newRow("徐州") << QStringLiteral("xuzhou");
    }
    void no_compose_box_menu_for_some_cities() {
        QFETCH(QString, account);
        // The counter-check: without it, an offered_for() that refused every city would pass this
        // test.
        QVERIFY(ComposeBoxMenu::offered_for("杭州"));
        // A second client on the same server, beside the suite's shared one, so that the login of
        // "demo" is left untouched.
        Desk desk(server_->sotp_port(), server_->probe_port());
        QPointer<MainFrame> frame = log_in(desk, account.toUtf8().constData());
        QVERIFY(frame != nullptr);
        // The deciding city is the account's reference city, not the current one that the routes
        // start from.
        QVERIFY(!ComposeBoxMenu::offered_for(desk.client->get_reference_city()));
        {
            // The inner block destroys both dialogs before their parent window is deleted, and the
            // desk goes last, at the end of the function.
            SendDialog d(desk.context(), frame, 0);
            QVERIFY(show_active(&d));
            for (int n = 1; n <= 3; ++n) {
                d.compose_box(n)->setPlainText(QStringLiteral("text"));
                // Text and a selection are provided so that a menu would have something to offer;
                // its absence then comes from the city.
                d.compose_box(n)->selectAll();
                QVERIFY(right_click(d.compose_box(n)) == nullptr);
                // Not Qt's own menu either.
                QVERIFY(d.compose_box(n)->findChild<QMenu*>() == nullptr);
            }
            SendYZDialog yz(desk.context(), frame);
            QVERIFY(show_active(&yz));
            QVERIFY(right_click(yz.compose_box()) == nullptr);
        }
        delete frame;
    }

    void keypad_opens_for_number_fields_only() {
        auto d = open_send(0);
        QVERIFY(show_active(d.get()));
        auto* cost = find<QLineEdit>(d.get(), "costedt");
        cost->setFocus(Qt::MouseFocusReason);
        // Taking the focus merely starts the timer, with 200 ms. The keypad must not exist before
        // it fires, which the next check makes sure of.
        QCOMPARE(timers_->running.at(SendAids::kPickerTimer), 200);
        QVERIFY(d->findChild<CNumberPicker*>() == nullptr);
        QVERIFY(fire(*timers_, SendAids::kPickerTimer));
        // The timer stops itself.
        QCOMPARE(timers_->running.count(SendAids::kPickerTimer), 0u);
        // A QPointer, because the keypad deletes itself after closing and the test watches for
        // that further down.
        QPointer<CNumberPicker> picker = d->findChild<CNumberPicker*>();
        QVERIFY(picker != nullptr);
        QVERIFY(picker->isVisible());
        QCOMPARE(picker->objectName(), QStringLiteral("NumberWindow"));
        QCOMPARE(picker->target(), cost);
        // The keypad is a window of its own, so its position is in screen coordinates: its top
        // left corner meets the bottom left corner of the field.
        QCOMPARE(picker->pos(), cost->mapToGlobal(QPoint(0, cost->height())));
        QCOMPARE(picker->size(), QSize(115, 155));
        // The throttle display keeps its own timer.
        QVERIFY(fire(*timers_, SendDialog::kThrottleTimer));

        // The keys edit the field.
        cost->setText(QStringLiteral("3"));
        for (const char* key : {"1", "2", ".", "5", "back", "0"})
            find<QAbstractButton>(picker, key)->click();
        QCOMPARE(cost->text(), QStringLiteral("312.0"));
        QCOMPARE(find<QAbstractButton>(picker, "back")->text(), QStringLiteral("<-"));
        // "312.0" has five characters and the loop presses six times, so the last press meets an
        // empty field and must change nothing.
        for (int i = 0; i < 6; ++i) find<QAbstractButton>(picker, "back")->click();
        QCOMPARE(cost->text(), QString());

        // Clicking back into the window takes the keypad's focus: it closes, and coming
        // back to the field that had the focus does not open it again.
        QTRY_VERIFY(picker->isActiveWindow());
        QVERIFY(show_active(d.get()));
        QTRY_VERIFY(picker == nullptr);
        QCOMPARE(timers_->running.count(SendAids::kPickerTimer), 0u);

        // A compose box opens nothing.
        d->compose_box(1)->setFocus(Qt::MouseFocusReason);
        QVERIFY(fire(*timers_, SendAids::kPickerTimer));
        QVERIFY(d->findChild<CNumberPicker*>() == nullptr);
        // Nor does a number field the focus left within the 200 ms.
        find<QLineEdit>(d.get(), "goodsnum")->setFocus(Qt::TabFocusReason);
        d->compose_box(1)->setFocus(Qt::MouseFocusReason);
        QVERIFY(fire(*timers_, SendAids::kPickerTimer));
        QVERIFY(d->findChild<CNumberPicker*>() == nullptr);
        // Every other number field of the page has one.
        for (const char* name : {"goodsnum", "carsedt", "carlongedt"}) {
            auto* field = find<QLineEdit>(d.get(), name);
            // The tab key must open the keypad just as a mouse click does.
            field->setFocus(Qt::TabFocusReason);
            QVERIFY(fire(*timers_, SendAids::kPickerTimer));
            auto* p = d->findChild<CNumberPicker*>();
            QVERIFY2(p != nullptr && p->target() == field, name);
            // The old keypad has to be gone before the next field, or findChild would return it
            // again. The window is then activated anew, because the keypad had taken the
            // activation.
            p->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(d->findChild<CNumberPicker*>() == nullptr);
            QVERIFY(show_active(d.get()));
        }
        // The page-3 fields too.
        d->click(QStringLiteral("send3btn"));
        auto* price = find<QLineEdit>(d.get(), "pricecmb");
        price->setFocus(Qt::MouseFocusReason);
        QVERIFY(fire(*timers_, SendAids::kPickerTimer));
        auto* p = d->findChild<CNumberPicker*>();
        QVERIFY(p != nullptr && p->target() == price);
    }

    void yz_word_buttons() {
        SendYZDialog yz(desk_->context(), frame_);
        QPlainTextEdit* box = yz.compose_box();
        QVERIFY(click(&yz, "addkeybtn", QStringLiteral("货")));
        QVERIFY(click(&yz, "addkeybtn", QStringLiteral("=>")));
        QVERIFY(click(&yz, "addkeybtn", QStringLiteral("9")));
        QCOMPARE(box->toPlainText(), QStringLiteral("货=>9"));
        // "=>" went in as one word but comes out one character at a time: two presses turn "货=>9"
        // into "货=>" and then "货=".
        QVERIFY(click(&yz, "addkeybtn", QStringLiteral("<-退格")));
        QVERIFY(click(&yz, "addkeybtn", QStringLiteral("<-退格")));
        QCOMPARE(box->toPlainText(), QStringLiteral("货="));
        QVERIFY(button(&yz, "addkeybtn", QStringLiteral("空格")) == nullptr);
    }

    void yz_region_tiles() {
        SendYZDialog yz(desk_->context(), frame_);
        auto* aids = yz.findChild<SendYZAids*>();
        QVERIFY(aids != nullptr);
        QPlainTextEdit* box = yz.compose_box();
        // Before a province is chosen: the current city alone.
        yz.findChild<QAbstractButton*>(QStringLiteral("city_btn"))->click();
        QCOMPARE(tile_texts(*aids), QStringList{QStringLiteral("杭州")});

        yz.findChild<QAbstractButton*>(QStringLiteral("prov_btn"))->click();
        std::vector<std::string> provinces;
        // The expected number comes from the same city list that the application uses, so the test
        // does not fix a count of provinces.
        CCityList().get_provinces(provinces);
        QStringList tiles = tile_texts(*aids);
        QCOMPARE(tiles.size(), qsizetype(provinces.size()));
        QCOMPARE(tiles.front(), QStringLiteral("浙江"));
        auto* grid = qobject_cast<QGridLayout*>(find(&yz, "tile_panel")->layout());
        int row = 0, column = 0, rows = 0, columns = 0;
        // Tile 10, counted from 0, starts the second row, so provinces stand ten to a row.
        grid->getItemPosition(grid->indexOf(aids->tiles().at(10)), &row, &column, &rows, &columns);
        QCOMPARE(row, 1);
        QCOMPARE(column, 0);
        for (QAbstractButton* b : aids->tiles())
            QCOMPARE(b->objectName(), QStringLiteral("addprovbtn"));
        // A province tile does two things: it writes its name and remembers the choice that the
        // city tiles depend on.
        aids->tiles().front()->click();
        QCOMPARE(box->toPlainText(), QStringLiteral("浙江"));
        QCOMPARE(aids->chosen_province(), QStringLiteral("浙江"));

        // The current city first, and again in its province's list.
        yz.findChild<QAbstractButton*>(QStringLiteral("city_btn"))->click();
        tiles = tile_texts(*aids);
        // One extra tile for the current city and twelve for the province. The extra tile shifts
        // the others by one, so 宁波 at index 4 is the fourth city of its province's own list.
        QCOMPARE(tiles.size(), 13);
        QCOMPARE(tiles.count(QStringLiteral("杭州")), 2);
        QCOMPARE(tiles.at(0), QStringLiteral("杭州"));
        QCOMPARE(tiles.at(1), QStringLiteral("杭州"));
        QCOMPARE(tiles.at(4), QStringLiteral("宁波"));
        // City tiles stand eight to a row: index 8 begins the second one.
        grid->getItemPosition(grid->indexOf(aids->tiles().at(8)), &row, &column, &rows, &columns);
        QCOMPARE(row, 1);
        QCOMPARE(column, 0);
        // This choice decides the next panel: the towns shown below are those of 宁波 and not of the
        // current city.
        aids->tiles().at(4)->click();
        QCOMPARE(aids->chosen_city(), QStringLiteral("宁波"));
        QCOMPARE(box->toPlainText(), QStringLiteral("浙江宁波"));

        yz.findChild<QAbstractButton*>(QStringLiteral("town_btn"))->click();
        tiles = tile_texts(*aids);
        QCOMPARE(tiles.size(), 11);
        QCOMPARE(tiles.front(), QStringLiteral("海曙"));
        // Town tiles carry the name of the plain word buttons, in line with their behaviour: they
        // write their text and leave the chosen city alone.
        for (QAbstractButton* b : aids->tiles())
            QCOMPARE(b->objectName(), QStringLiteral("addkeybtn"));
        // Towns stand five to a row, so tile 5 is the first of the second row; it is also the one
        // clicked next.
        grid->getItemPosition(grid->indexOf(aids->tiles().at(5)), &row, &column, &rows, &columns);
        QCOMPARE(row, 1);
        QCOMPARE(column, 0);
        aids->tiles().at(5)->click();
        QCOMPARE(box->toPlainText(), QStringLiteral("浙江宁波鄞州"));
        // A town tile chooses nothing.
        QCOMPARE(aids->chosen_city(), QStringLiteral("宁波"));
    }

    // The length and both ends of each word list are pinned, so a lost or added word shows without
    // the full list being repeated here. Qt Test turns the plain literals into QString, as the
    // columns require.
    void yz_word_tiles_data() {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("常用词") << "comm_wordbtn" << 19 << "货源"
                                << "吨位";
        QTest::newRow("常用短语") << "comm_phrasebtn" << 27 << "价高急发"
                                  << "不要回单";
        QTest::newRow("车型/时间") << "car_time_btn" << 36 << "单桥"
                                   << "箱装";
        QTest::newRow("计量单位") << "unit_btn" << 30 << "台"
                                  << "北";
    }
    void yz_word_tiles() {
        QFETCH(QString, panel);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        SendYZDialog yz(desk_->context(), frame_);
        auto* aids = yz.findChild<SendYZAids*>();
        yz.findChild<QAbstractButton*>(panel)->click();
        const QStringList tiles = tile_texts(*aids);
        QCOMPARE(tiles.size(), count);
        QCOMPARE(tiles.front(), first);
        QCOMPARE(tiles.back(), last);
        for (QAbstractButton* b : aids->tiles())
            QCOMPARE(b->objectName(), QStringLiteral("addkeybtn"));
        // Clicking the last tile shows that the whole list is wired to the box, not just its
        // beginning.
        aids->tiles().back()->click();
        QCOMPARE(yz.compose_box()->toPlainText(), last);
        // The panel holds one set at a time.
        yz.findChild<QAbstractButton*>(panel)->click();
        QCOMPARE(aids->tiles().size(), count);
        QCOMPARE(aids->chosen_province(), QString());
    }

    // What the aids add (filled lists, tiles, the keypad) is named for screen readers.
    void every_control_has_a_name() {
        // Done before the windows are opened, so that their controls are named from the start.
        install_accessibility();
        QAccessible::setActive(true);
        auto d = open_send(2);
        QVERIFY(show_active(d.get()));
        SendYZDialog yz(desk_->context(), frame_);
        yz.show();
        yz.findChild<QAbstractButton*>(QStringLiteral("comm_phrasebtn"))->click();
        auto* cost = find<QLineEdit>(d.get(), "costedt");
        // The window was opened on page 3 to have the lists filled, but the cost field lies on
        // page 1 and must be in view to take the focus.
        d->click(QStringLiteral("send1btn"));
        QVERIFY(show_active(d.get()));
        // Focusing another widget first makes the following setFocus a real change; a field that
        // already had the focus would get no event and start no timer.
        d->compose_box(1)->setFocus(Qt::MouseFocusReason);
        cost->setFocus(Qt::MouseFocusReason);
        QCOMPARE(d->focusWidget(), cost);
        QVERIFY(fire(*timers_, SendAids::kPickerTimer));
        auto* picker = d->findChild<CNumberPicker*>();
        QVERIFY(picker != nullptr);
        // Back to page 3, so that its filled lists are in view when the tree is read.
        d->click(QStringLiteral("send3btn"));
        // The keypad is a top-level window and is therefore checked as a tree of its own.
        for (QWidget* window : std::initializer_list<QWidget*>{d.get(), &yz, picker}) {
            auto tree = accessible_tree(QAccessible::queryAccessibleInterface(window));
            // The inner parts of the drop-downs (their lists and edit fields, without names
            // of their own) are the window's to name, not the aids'.
            QStringList unnamed = unnamed_controls(tree);
            // The pattern begins with the space before "role", so an entry with any text ahead of
            // it is kept and still fails the check.
            unnamed.removeIf([](const QString& entry) {
                return entry.startsWith(QStringLiteral(" role %1 ").arg(QAccessible::List)) ||
                       entry.startsWith(QStringLiteral(" role %1 ").arg(QAccessible::EditableText));
            });
            QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
        }
        QAccessible::setActive(false);
    }

    // Not a check of behaviour: the keypad under its field and the tile panel, drawn for
    // a look (build folder, tests/ui/send_aids).
    void draw_keypad_and_tiles() {
        auto d = open_send(0);
        d->resize(620, 620);
        QVERIFY(show_active(d.get()));
        auto* cost = find<QLineEdit>(d.get(), "costedt");
        cost->setFocus(Qt::MouseFocusReason);
        QVERIFY(fire(*timers_, SendAids::kPickerTimer));
        auto* picker = d->findChild<CNumberPicker*>();
        QVERIFY(picker != nullptr);
        // Grabbing the dialog leaves out the keypad, a separate window, so it is painted on
        // afterwards.
        QImage page = d->grab().toImage();
        {
            // The keypad's screen position minus the dialog's origin gives its place in the
            // picture: a keypad at (140, 300) over a dialog at (100, 80) is drawn at (40, 220).
            // The block ends the painter before the image is saved.
            QPainter painter(&page);
            painter.drawPixmap(picker->pos() - d->mapToGlobal(QPoint(0, 0)), picker->grab());
        }
        // The macro holds the output directory set by the build. A picture that cannot be written
        // fails the test.
        const QString dir = QStringLiteral(KEMO_ARTEFACT_DIR);
        QVERIFY(page.save(dir + QStringLiteral("/send_aids_keypad.png")));
        QVERIFY(picker->grab().save(dir + QStringLiteral("/send_aids_numberpicker.png")));

        SendYZDialog yz(desk_->context(), frame_);
        yz.resize(620, 560);
        QVERIFY(show_active(&yz));
        yz.findChild<QAbstractButton*>(QStringLiteral("prov_btn"))->click();
        // The tiles have just been replaced; the short wait lets layout and painting catch up
        // before the window is grabbed.
        QTest::qWait(50);
        QVERIFY(yz.grab().save(dir + QStringLiteral("/send_yz_tiles_prov.png")));
        yz.findChild<QAbstractButton*>(QStringLiteral("comm_phrasebtn"))->click();
        QTest::qWait(50);
        QVERIFY(yz.grab().save(dir + QStringLiteral("/send_yz_tiles_phrases.png")));
    }
};

}  // namespace kemo

KEMO_TEST_MAIN(kemo::SendAidsTest)
#include "send_aids_test.moc"
