// The two main-window classes and their four layouts differ only by their profile: this
// table states, per layout, what the window's commands do and which of its controls exist,
// and checks every control a profile names against that layout.
#include "ui/main/main_frame_profile.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "ui/framework/skin_loader.h"

using kemo::MainFrameProfile;

namespace {

// 长沙 is the one name that takes alternate_layout(); any other name goes to for_account() as UTF-8.
// Despite the parameter's name, both tests pass a city here.
MainFrameProfile profile_of(const QString& account_kind) {
    if (account_kind == QStringLiteral("长沙")) return MainFrameProfile::alternate_layout();
    return MainFrameProfile::for_account(account_kind.toStdString());
}

}  // namespace

// Both tests are table-driven: Qt Test runs the _data slot first, then the slot it belongs to once
// per row, where QFETCH reads the columns by name. The first test compares a profile's values with
// the table. The second loads the layout the profile names and looks its controls up, so a control
// renamed in the layout shows there even when the profile has not changed.
class MainFrameProfileTest : public QObject {
    Q_OBJECT

  private slots:
    void commands_per_layout_data() {
        // Account's reference city, its layout, then what its commands do:
        // the list of search results, the label that heads a search, the search window's
        // form of "searchbtn", the quick search's button, box and city box, the favourites
        // and settings buttons, and the buttons only some cities have.
        QTest::addColumn<QString>("city");
        // Row values are matched to the columns by position and type, so a column added here needs
        // a value at the same place in all seven rows.
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("master_shows_searches");
        QTest::addColumn<QString>("search_header");
        QTest::addColumn<int>("search_form");
        QTest::addColumn<QStringList>("quick_search");
        QTest::addColumn<QString>("favourites");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QStringList>("city_extras");
        // The order is button, box, city box, the same as in the list that commands_per_layout()
        // builds from the profile. The last entry is empty because these layouts have no city box
        // in their quick search.
        const QStringList main_quick{"stsearchbtn", "stsearchedt", ""};
        QTest::newRow("杭州") << "杭州"
                              << "main_frame.xml" << false << "txtsearchnotify" << 0 << main_quick
                              << "favoritesbtn"
                              << "" << QStringList{};
        QTest::newRow("临汾") << "临汾"
                              << "main_frame.xml" << false << "txtsearchnotify" << 0 << main_quick
                              << "favoritesbtn"
                              << "" << QStringList{"ltl"};
        // 太原, 连云港 and 运城 share one layout file and differ only in their extras, so the file name
        // alone does not settle which buttons a city gets.
        QTest::newRow("太原") << "太原"
                              << "main_frame_SX.xml" << false << "txtsearchnotify" << 0
                              << main_quick << "favoritesbtn"
                              << "" << QStringList{"ltl"};
        QTest::newRow("连云港") << "连云港"
                                << "main_frame_SX.xml" << false << "txtsearchnotify" << 0
                                << main_quick << "favoritesbtn"
                                << "" << QStringList{"full-size advertisement"};
        QTest::newRow("运城") << "运城"
                              << "main_frame_SX.xml" << false << "txtsearchnotify" << 0
                              << main_quick << "favoritesbtn"
                              << "" << QStringList{};
        // The one row with search form 2 and with three extras at once.
        QTest::newRow("扬州") << "扬州"
                              << "main_frame_YZ.xml" << false << "txtsearchnotify" << 2
                              << main_quick << "favoritesbtn"
                              << "" << QStringList{"local buttons", "city tabs", "customer search"};
        QTest::newRow("长沙") << "长沙"
                              << "main_frame_HN.xml" << true << "txtmsgnotify" << 0
                              << QStringList{"fastsearchbtn", "searchedit", "citycmb"}
                              << "favoritebtn"
                              << "setbtn" << QStringList{};
    }
    void commands_per_layout() {
        QFETCH(QString, city);
        QFETCH(QString, layout);
        QFETCH(bool, master_shows_searches);
        QFETCH(QString, search_header);
        QFETCH(int, search_form);
        QFETCH(QStringList, quick_search);
        QFETCH(QString, favourites);
        QFETCH(QString, settings);
        QFETCH(QStringList, city_extras);
        const MainFrameProfile p = profile_of(city);
        QCOMPARE(p.layout, layout);
        // The window name is not a column: it follows from master_shows_searches, so only the 长沙
        // row expects "MainFrameHN".
        QCOMPARE(p.window_name, master_shows_searches ? "MainFrameHN" : "MainFrame");
        QCOMPARE(p.master_shows_searches, master_shows_searches);
        QCOMPARE(p.search_header, search_header);
        QCOMPARE(p.search_button_form, search_form);
        // The extra parentheses are needed because the preprocessor would otherwise take the
        // commas inside the braces as separators between macro arguments.
        QCOMPARE((QStringList{p.quick_search.button, p.quick_search.box, p.quick_search.city_box}),
                 quick_search);
        QCOMPARE(p.favourites_button, favourites);
        QCOMPARE(p.settings_button, settings);
        // The one-list window has none of the main layouts' frame, panel and tool bar, and
        // they have none of its paging buttons.
        const bool main = !master_shows_searches;
        QCOMPARE(p.search_panel, main);
        QCOMPARE(p.own_frame, main);
        QCOMPARE(p.menu_buttons, main);
        QCOMPARE(p.fixed_app_buttons, main);
        QCOMPARE(p.search_arrival_sound, main);
        QCOMPARE(p.resumes_after_reconnect, main);
        QCOMPARE(p.scaled_live_counter, main);
        QCOMPARE(p.paging_buttons, !main);
        QCOMPARE(p.province_boxes, !main);
        // Here an empty name means that the window has no such button, so only the one-list window
        // must name a history button.
        QCOMPARE(p.history_button.isEmpty(), main);
        // The strings in city_extras act as flags. The comparison works both ways: a flag set in
        // the profile but not listed in the row fails just like a listed one that is missing.
        QCOMPARE(p.ltl_button, city_extras.contains("ltl"));
        QCOMPARE(p.full_size_advertisement, city_extras.contains("full-size advertisement"));
        QCOMPARE(p.local_buttons, city_extras.contains("local buttons"));
        QCOMPARE(p.fixed_city_tabs, city_extras.contains("city tabs"));
        QCOMPARE(p.customer_search_without_panel, city_extras.contains("customer search"));
        QVERIFY(!p.quick_search.empty_text.isEmpty() && !p.quick_search.too_soon_text.isEmpty());
    }

    void every_control_a_profile_names_is_in_its_layout_data() {
        QTest::addColumn<QString>("city");
        // One city for each of the four layout files. 临汾, 连云港 and 运城 reuse files that are already
        // loaded for 杭州 or 太原.
        for (const char* city : {"杭州", "太原", "扬州", "长沙"})
            QTest::newRow(city) << QString::fromUtf8(city);
    }
    void every_control_a_profile_names_is_in_its_layout() {
        QFETCH(QString, city);
        const MainFrameProfile p = profile_of(city);
        // The pointer owns the loaded tree, so the controls found below live until the end of this
        // row.
        std::unique_ptr<QWidget> root(kemo::load_layout(p.layout));
        QVERIFY2(root != nullptr, qPrintable(p.layout));
        // These names are required of every profile, whatever the layout. The lists below add what
        // depends on a flag or on a name being set.
        QStringList names{p.tree,
                          p.live_counter,
                          p.city_label,
                          p.search_counter,
                          p.search_header,
                          p.settings_panel,
                          p.favourites_button,
                          p.quick_search.button,
                          p.quick_search.box};
        // These three may be empty in a profile, which means "no such control", so an empty one is
        // left out of the lookup.
        for (const QString& optional :
             {p.settings_button, p.history_button, p.quick_search.city_box}) {
            if (!optional.isEmpty()) names << optional;
        }
        if (p.search_panel)
            names << "searchpanle"
                  << "Search"
                  << "searchscrollbtn";
        if (p.own_frame)
            names << "bg"
                  << "title_text"
                  << "txtusername";
        if (p.paging_buttons)
            names << "nextpage"
                  << "prevpage"
                  << "bigbtn"
                  << "hiddenbtn";
        if (p.province_boxes)
            names << "provcmb"
                  << "citycmb";
        if (p.local_buttons)
            names << "localmsgbtn"
                  << "localsendbtn";
        if (p.ltl_button) names << "searchLTLbtn";
        names << "Master";
        // findChild() searches the whole tree below the root by object name, so a control may move
        // to another panel of the layout without failing here.
        for (const QString& name : names) {
            QVERIFY2(root->findChild<QWidget*>(name) != nullptr,
                     qPrintable(name + " is not in " + p.layout));
        }
        // And the parts a profile says the layout lacks are not there to be forgotten.
        if (!p.search_panel) QVERIFY(root->findChild<QWidget*>("Search") == nullptr);
    }
};

// Loading a layout creates widgets, which need a QApplication; this macro sets one up before the
// tests run. The .moc include below it is required because the Q_OBJECT class is defined in a
// source file.
QTEST_MAIN(MainFrameProfileTest)
#include "main_frame_profile_test.moc"
