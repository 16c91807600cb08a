// Every window with a control table against the layout(s) it is built from: a name the
// table declares (routed, unavailable or inert) that the layout lacks is a control renamed
// on one side only, and a push button of the layout that the table does not answer does
// nothing when clicked. One row per window and layout; a window with a control table
// belongs here.

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "test_main.h"
#include "ui/about/about_dialog.h"
#include "ui/collections/black_list_mgr_dialog.h"
#include "ui/collections/favorites_dialog.h"
#include "ui/detail/detail_dialog.h"
#include "ui/detail/integrity_dialog.h"
#include "ui/detail/user_info_dialog.h"
#include "ui/framework/control_routes.h"
#include "ui/framework/skin_loader.h"
#include "ui/keywords/keyword_dialog.h"
#include "ui/keywords/light_keyword_dialog.h"
#include "ui/login/agreement_dialog.h"
#include "ui/login/login_dialog.h"
#include "ui/main/main_frame.h"
#include "ui/main/main_frame_hn.h"
#include "ui/market/market_dialog.h"
#include "ui/popup/popup_dialog.h"
#include "ui/search/city_sel_dialog.h"
#include "ui/search/search_customer_dialog.h"
#include "ui/search/search_dialog.h"
#include "ui/search/search_history_mgr_dialog.h"
#include "ui/search/search_mgr_dialog.h"
#include "ui/send/resend_mgr_dialog.h"
#include "ui/send/send_dialog.h"
#include "ui/send/send_history_dialog.h"
#include "ui/send/send_yz_dialog.h"
#include "ui/settings/setting_dialog.h"
#include "ui/skins/skin_picker_dialog.h"
#include "ui/web/browser_frame.h"
#include "ui/web/page_window.h"
#include "window_fixture.h"

using namespace kemo;

namespace {

// A window made for a row, and its control table.
struct Made {
    // Owns the window; it is destroyed at the end of the row's test.
    std::unique_ptr<QWidget> window;
    // Points into the window, so it is valid only as long as the window lives. Moving a Made moves
    // the pointer to the window and not the window itself, so this address stays good.
    const ControlRoutes* routes = nullptr;
};

// Takes ownership of `window`. It is a template so that controls() is called on the concrete
// class, before the pointer is reduced to a plain QWidget.
template <typename W>
Made made(W* window) {
    return Made{std::unique_ptr<QWidget>(window), &window->controls()};
}

// The main window of the class and layout `profile` describes, without a session's city.
class FrameOfLayout : public MainFrame {
  public:
    // Lets a row choose the layout through a profile, where no window class of its own is used for
    // it, as MainFrameHN is for 长沙.
    FrameOfLayout(WindowContext& context, MainFrameProfile profile)
        : MainFrame(context, nullptr, std::move(profile)) {}
};

// `window` is the label shown in test output and is read as UTF-8, since some labels hold Chinese;
// `layout` is read as Latin-1. `make` is run by the test of the row, so building the table creates
// no window.
struct WindowRow {
    const char* window;
    const char* layout;
    std::function<Made(Desk&)> make;
};

// Built on the first call and kept until the program ends. The data function passes on indexes
// into this vector and the test looks them up again, so both must see the same, unchanged order.
const std::vector<WindowRow>& window_rows() {
    using Mode = SearchCustomerDialog::Mode;
    static const std::vector<WindowRow> rows = {
        {"about", "aboutdialog.xml", [](Desk&) { return made(new AboutDialog); }},
        {"agreement", "agreementdialog.xml",
         [](Desk&) { return made(new AgreementDialog(nullptr)); }},
        {"login", "logindialog.xml",
         [](Desk& d) { return made(new LoginDialog(d.context(), QString(), 0)); }},
        {"main", "main_frame.xml", [](Desk& d) { return made(new MainFrame(d.context())); }},
        {"main 长沙", "main_frame_HN.xml",
         [](Desk& d) { return made(new MainFrameHN(d.context())); }},
        {"main 太原", "main_frame_SX.xml",
         [](Desk& d) {
             return made(new FrameOfLayout(d.context(), MainFrameProfile::for_account("太原")));
         }},
        {"main 扬州", "main_frame_YZ.xml",
         [](Desk& d) {
             return made(new FrameOfLayout(d.context(), MainFrameProfile::for_account("扬州")));
         }},
        {"popup", "PopupDialog.xml", [](Desk&) { return made(new PopupDialog); }},
        {"detail", "detail_dialog.xml",
         [](Desk& d) { return made(new DetailDialog(d.context(), nullptr)); }},
        {"user info", "userinfo_dialog.xml",
         [](Desk& d) { return made(new UserInfoDialog(d.context(), 0)); }},
        {"integrity", "Integrity_dialog.xml",
         [](Desk& d) { return made(new IntegrityDialog(d.context(), 3)); }},
        {"favourites", "favoritesdialog.xml",
         [](Desk& d) { return made(new FavoritesDialog(d.context())); }},
        {"market", "marketdialog.xml", [](Desk& d) { return made(new MarketDialog(d.context())); }},
        {"blocked users", "blacklistmgr_dialog.xml",
         [](Desk& d) { return made(new BlackListMgrDialog(d.context())); }},
        {"search", "search_dialog.xml",
         [](Desk& d) { return made(new SearchDialog(d.context(), nullptr, 0)); }},
        {"city picker", "citysel_dialog.xml", [](Desk&) { return made(new CitySelDialog); }},
        {"saved-search editor, searching", "searchcustomer_dialog.xml",
         [](Desk& d) {
             // The same layout appears in two rows, because the window is built separately for
             // each mode and its control table has to fit the layout in both.
             return made(new SearchCustomerDialog(d.context(), nullptr, Mode::Search, nullptr));
         }},
        {"saved-search editor, saving", "searchcustomer_dialog.xml",
         [](Desk& d) {
             return made(new SearchCustomerDialog(d.context(), nullptr, Mode::Save, nullptr));
         }},
        {"saved-search manager", "searchmgr_dialog.xml",
         [](Desk& d) { return made(new SearchMgrDialog(d.context(), nullptr)); }},
        {"history manager", "searchhistorymgr_dialog.xml",
         [](Desk& d) { return made(new SearchHistoryMgrDialog(d.context(), nullptr)); }},
        {"publishing", "sends_dialog.xml",
         [](Desk& d) { return made(new SendDialog(d.context(), nullptr, 0)); }},
        {"publishing 扬州", "sends_YZ_dialog.xml",
         [](Desk& d) { return made(new SendYZDialog(d.context(), nullptr)); }},
        {"re-publish manager", "resendmgr_dialog.xml",
         [](Desk& d) { return made(new ReSendMgrDialog(d.context(), nullptr)); }},
        {"publish history", "sendhistory_dialog.xml",
         [](Desk& d) { return made(new SendHistoryDialog(d.context(), nullptr)); }},
        {"settings", "setting_dialog.xml",
         [](Desk& d) { return made(new SettingDialog(d.context(), nullptr)); }},
        {"feature keywords", "keyword_dialog.xml",
         [](Desk& d) { return made(new KeywordDialog(d.context(), nullptr)); }},
        {"highlight keywords", "lightkeyword_dialog.xml",
         [](Desk& d) { return made(new LightKeyWordDialog(d.context(), nullptr)); }},
        {"skin picker", "skinpicker_dialog.xml",
         [](Desk& d) {
             // The folder lies under the row's own desk, so the picker is not pointed at the skins
             // of an installed program.
             const std::filesystem::path folder(d.dir.filePath("skins").toStdString());
             return made(new SkinPickerDialog(folder, 0, {}));
         }},
        {"page", "page_window.xml", [](Desk&) { return made(new PageWindow); }},
        {"browser", "browser_frame.xml", [](Desk&) { return made(new BrowserFrame); }},
    };
    return rows;
}

QString listed(const QStringList& names) { return names.join(QStringLiteral(", ")); }

}  // namespace

class WindowLayoutsTest : public QObject {
    Q_OBJECT

  private slots:
    // QtTest runs this before window_and_layout_agree and calls that once per row added here. Only
    // the index travels through the table, so WindowRow need not be a type QVariant knows. A row
    // is labelled like "main 太原 (main_frame_SX.xml)".
    void window_and_layout_agree_data() {
        QTest::addColumn<int>("row");
        for (std::size_t i = 0; i < window_rows().size(); ++i) {
            const WindowRow& r = window_rows()[i];
            QTest::newRow(qPrintable(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(r.window),
                                                                   QString::fromLatin1(r.layout))))
                << static_cast<int>(i);
        }
    }
    void window_and_layout_agree() {
        QFETCH(int, row);
        const WindowRow& r = window_rows()[static_cast<std::size_t>(row)];
        // Declared before the window, so it is destroyed after it: the window was built on the
        // desk's context.
        Desk desk(1, 1);
        Made window = r.make(desk);
        QVERIFY(window.window != nullptr && window.routes != nullptr);
        const ControlRoutes& routes = *window.routes;
        // With no routed names, the search for missing controls would have little or nothing to
        // look up.
        QVERIFY2(!routes.controls().isEmpty(), "the window routes nothing");

        QString error;
        // The layout is loaded a second time, apart from the window, so the checks see the
        // controls as the layout gives them and not as the window's constructor left them. It has
        // no parent, so the unique_ptr is its sole owner.
        std::unique_ptr<QWidget> layout(
            load_layout(QString::fromLatin1(r.layout), nullptr, &error));
        QVERIFY2(layout != nullptr, qPrintable(error));

        // Every declared name is a control of the layout.
        QStringList missing;
        // All three kinds of declaration go through the same lookup. Names are gathered first and
        // checked after the loop, so one failure lists every missing control.
        for (const QStringList& declared :
             {routes.controls(), routes.unavailable_controls(), routes.inert_controls()}) {
            for (const QString& name : declared) {
                if (find_control(layout.get(), name) == nullptr) missing << name;
            }
        }
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("not in the layout: ") + listed(missing)));

        // An inert button says why, and is nothing else as well.
        for (const QString& name : routes.inert_controls()) {
            QVERIFY2(!routes.inert_reason(name).isEmpty(),
                     qPrintable(name + " is inert without a reason"));
            // The three declarations exclude each other: a name that is inert must be neither
            // routed nor unavailable.
            QVERIFY2(!routes.has(name) && routes.unavailable_reason(name).isEmpty(),
                     qPrintable(name + " is inert and declared otherwise too"));
        }

        // Every push button of the layout is answered by the table.
        QStringList unanswered;
        // findChildren searches the whole tree, so buttons nested in panels count too.
        for (QPushButton* button : layout->findChildren<QPushButton*>()) {
            // A button without an object name gives an empty string here. Unless the table answers
            // that, the list is no longer empty and the test fails, though the message shows a
            // blank for it.
            const QString name = button->objectName();
            if (routes.has(name) || !routes.unavailable_reason(name).isEmpty() ||
                routes.inert_controls().contains(name))
                continue;
            // Several buttons may share one name; it is reported once.
            if (!unanswered.contains(name)) unanswered << name;
        }
        QVERIFY2(unanswered.isEmpty(),
                 qPrintable(QStringLiteral("buttons that do nothing: ") + listed(unanswered)));
    }

    // Sets one button of each kind side by side under one root and connects them through a single
    // table, so the inert one can be compared with a routed and an unavailable one.
    void inert_buttons_are_left_as_they_are() {
        QWidget root;
        // The buttons are children of `root`, which deletes them when the test ends.
        auto* routed = new QPushButton(&root);
        routed->setObjectName(QStringLiteral("routedbtn"));
        auto* off = new QPushButton(&root);
        off->setObjectName(QStringLiteral("offbtn"));
        auto* inert = new QPushButton(&root);
        inert->setObjectName(QStringLiteral("inertbtn"));
        // Set before the table is connected, so that the later comparison shows the tooltip was
        // left alone.
        inert->setToolTip(QStringLiteral("提示"));
        int clicks = 0;
        ControlRoutes routes;
        routes.on(QStringLiteral("routedbtn"), [&clicks] { ++clicks; });
        routes.unavailable(QStringLiteral("offbtn"), QStringLiteral("未启用"));
        routes.inert(QStringLiteral("inertbtn"), QStringLiteral("answered by its panel"));
        // By now the buttons have their names and the table its three entries, so connecting has
        // everything to match.
        routes.connect_buttons(&root, &root);
        QCOMPARE(routes.inert_controls(), QStringList{QStringLiteral("inertbtn")});
        QCOMPARE(routes.inert_reason(QStringLiteral("inertbtn")),
                 QStringLiteral("answered by its panel"));
        QVERIFY(!routes.has(QStringLiteral("inertbtn")));
        // run reports by its result whether a name was routed; an inert one gives false, the same
        // answer a button click gets by doing nothing.
        QVERIFY(!routes.run(QStringLiteral("inertbtn")));
        // The counter must still be 0 after this click and reach 1 only after the routed button's.
        // The second step proves that the counter works at all.
        inert->click();
        QCOMPARE(clicks, 0);
        QVERIFY(inert->isEnabled());
        QCOMPARE(inert->toolTip(), QStringLiteral("提示"));
        // Unlike the inert button, the unavailable one is disabled by connecting.
        QVERIFY(!off->isEnabled());
        routed->click();
        QCOMPARE(clicks, 1);
    }

    void agreement_closes_by_its_close_button() {
        // A QPointer turns null when its object is deleted, which lets the test watch the dialog
        // go. An owning pointer, as the rows above use, would delete it a second time.
        QPointer<AgreementDialog> agreement = new AgreementDialog(nullptr);
        agreement->show();
        QVERIFY(agreement->controls().has(QStringLiteral("closebtn")));
        // The cast gives null if the control is absent or is no push button, and the check after
        // it stops the test before the click.
        auto* close = qobject_cast<QPushButton*>(agreement->control(QStringLiteral("closebtn")));
        QVERIFY(close != nullptr);
        close->click();
        // The dialog may already be gone or merely hidden at this point, so null is tested first,
        // before the pointer is used.
        QVERIFY(agreement == nullptr || !agreement->isVisible());
        // Closed, it deletes itself.
        QVERIFY(wait_until([&] { return agreement == nullptr; }));
    }
};

// Q_OBJECT is used in a .cpp file here, so the output of moc has to be included below the class it
// describes.
KEMO_TEST_MAIN(WindowLayoutsTest)
#include "window_layouts_test.moc"
