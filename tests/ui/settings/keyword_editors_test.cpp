// The two keyword editors: the feature keywords (order, adding, deleting, moving) and the
// highlight keywords (cascading region lists, typed words, the shared history, saving
// with code 1009 so that "Master" highlights the new words at once).
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include "db/feature_keyword_store.h"
#include "db/highlight_keyword_store.h"
#include "db/keyword_history_store.h"
#include "test_main.h"
#include "ui/keywords/keyword_dialog.h"
#include "ui/keywords/light_keyword_dialog.h"
#include "ui/list/message_element.h"
#include "ui/list/message_list.h"
#include "ui/list/row_paint.h"
#include "ui/main/main_frame.h"
#include "window_test_base.h"

namespace kemo {

using namespace test;

namespace {

// "n keyword" per row, top to bottom.
QStringList shown(const KeywordDialog& d) {
    QStringList out;
    QTreeWidget* list = d.rows();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(0) + ' ' + list->topLevelItem(i)->text(1);
    return out;
}

// The store hands rows back newest first; reversing them gives ascending ids, so front() is the
// oldest row and an expected list can be written as first, first + 1, first + 2.
std::vector<FeatureKeyword> stored_features(Desk& desk) {
    std::vector<FeatureKeyword> out = FeatureKeywordStore(desk.db).newest_first();
    std::reverse(out.begin(), out.end());  // by id
    return out;
}

// Reads the texts top to bottom. The control arrives as a plain QWidget, so it is cast first; a
// null pointer or another widget type gives an empty result instead of a crash.
QStringList entries(QWidget* list) {
    QStringList out;
    auto* l = qobject_cast<QListWidget*>(list);
    for (int i = 0; l != nullptr && i < l->count(); ++i) out << l->item(i)->text();
    return out;
}

// Same reading for the combo box. The result includes the clearing entry at the end, so its size
// is the number of remembered texts plus one.
QStringList history_entries(QWidget* box) {
    QStringList out;
    auto* b = qobject_cast<QComboBox*>(box);
    for (int i = 0; b != nullptr && i < b->count(); ++i) out << b->itemText(i);
    return out;
}

// Making the item current is what drives the dialog: the dependent region lists refill from it. A
// QVERIFY that fails in here marks the test as failed but returns from this helper alone, so the
// calling test runs on.
void select(QWidget* list, const QString& text) {
    auto* l = qobject_cast<QListWidget*>(list);
    QVERIFY(l != nullptr);
    const auto found = l->findItems(text, Qt::MatchExactly);
    // Must come before front(), which is undefined on an empty list.
    QVERIFY2(!found.isEmpty(), qPrintable(text));
    l->setCurrentItem(found.front());
}

// Converts to UTF-8 std::string, the form in which the stores and "Master" return their words, so
// that lists read from a dialog can be compared with them.
std::vector<std::string> strings(const QStringList& list) {
    std::vector<std::string> out;
    for (const QString& s : list) out.push_back(s.toStdString());
    return out;
}

// Accepts strong red and rejects the white background, whose green and blue are 255. A glyph edge
// blended half with white, about (255, 128, 128), is not counted either, so the count comes from
// the solid parts of the strokes.
bool reddish(QColor c) { return c.red() > 180 && c.green() < 80 && c.blue() < 80; }

}  // namespace

// Each slot builds its own Desk and dialogs. Slots that compare whole keyword lists first empty or
// replace the table behind them, because rows already there would shift the expected positions and
// counts.
class KeywordEditorsTest : public WindowTestBase {
    Q_OBJECT

  private slots:
    void both_editors_name_their_controls() {
        Desk desk(sotp_port(), probe_port());
        KeywordDialog features(desk.context(), nullptr);
        LightKeyWordDialog highlights(desk.context(), nullptr);
        QCOMPARE(features.windowTitle(), QStringLiteral("定制特色关键字"));
        QCOMPARE(highlights.windowTitle(), QStringLiteral("列表信息高亮关键字设置"));
        // The element type is spelled out because the two addresses have different pointer types,
        // from which no common list type could be deduced.
        for (QDialog* d : std::initializer_list<QDialog*>{&features, &highlights}) {
            d->show();
            auto tree = accessible_tree(QAccessible::queryAccessibleInterface(d));
            // On failure the message names the dialog and lists its unnamed controls.
            QVERIFY2(unnamed_controls(tree).isEmpty(),
                     qPrintable(d->objectName() + ": " + unnamed_controls(tree).join("; ")));
        }
        QTreeWidget* list = features.rows();
        QCOMPARE(list->headerItem()->text(0), QStringLiteral("序号"));
        QCOMPARE(list->headerItem()->text(1), QStringLiteral("关键字"));
        QCOMPARE(list->columnWidth(0), 60);
    }

    // The list is ordered by descending id, and a move swaps the words of two neighbouring rows
    // while the ids stay. The checks therefore look at both the dialog and the stored id and word
    // pairs.
    void feature_keywords_show_newest_first_and_move_by_exchanging_words() {
        Desk desk(sotp_port(), probe_port());
        desk.db.exec_dml("delete from Featurekeyword_tbl");
        // Inserted oldest first, so 丙 gets the highest id and is shown as number 1.
        for (const char* word : {"甲", "乙", "丙"})
            desk.db.exec_dml("insert into Featurekeyword_tbl (keyword) values (?)", {word});
        // Read back rather than taken as 1, since deleting all rows need not restart the id
        // sequence.
        const int first = stored_features(desk).front().id;
        KeywordDialog dialog(desk.context(), nullptr);
        QCOMPARE(shown(dialog), (QStringList{"1 丙", "2 乙", "3 甲"}));
        // Without a selection nothing moves or goes.
        dialog.click("upbtn");
        dialog.click("delbtn");
        QCOMPARE(shown(dialog).size(), 3);
        // 乙 up: the ids keep their places and exchange their words.
        dialog.rows()->setCurrentItem(dialog.rows()->topLevelItem(1));
        // Before the click 乙 has id first + 1 and 丙 has first + 2. Afterwards first + 2 holds 乙,
        // which puts it on top, and 甲 at first is untouched.
        dialog.click("upbtn");
        QCOMPARE(shown(dialog), (QStringList{"1 乙", "2 丙", "3 甲"}));
        // The selection follows the moved word, not the row number. The repeated clicks below
        // depend on this to keep moving 乙.
        QCOMPARE(dialog.rows()->indexOfTopLevelItem(dialog.rows()->currentItem()), 0);
        QCOMPARE(stored_features(desk), (std::vector<FeatureKeyword>{
                                            {first, "甲"}, {first + 1, "丙"}, {first + 2, "乙"}}));
        // At the top nothing happens.
        dialog.click("upbtn");
        QCOMPARE(shown(dialog), (QStringList{"1 乙", "2 丙", "3 甲"}));
        // Down twice to the bottom, and no further.
        dialog.click("downbtn");
        dialog.click("downbtn");
        dialog.click("downbtn");
        QCOMPARE(shown(dialog), (QStringList{"1 丙", "2 甲", "3 乙"}));
        QCOMPARE(dialog.rows()->indexOfTopLevelItem(dialog.rows()->currentItem()), 2);
        // words() returns the words in the order of the list, top row first.
        QCOMPARE(FeatureKeywordStore(desk.db).words(),
                 (std::vector<std::string>{"丙", "甲", "乙"}));
        // Deleting the selected row removes its word.
        dialog.click("delbtn");
        QCOMPARE(shown(dialog), (QStringList{"1 丙", "2 甲"}));
        QCOMPARE(FeatureKeywordStore(desk.db).words(), (std::vector<std::string>{"丙", "甲"}));
    }

    void adding_a_feature_keyword_puts_it_on_top() {
        Desk desk(sotp_port(), probe_port());
        desk.db.exec_dml("delete from Featurekeyword_tbl");
        KeywordDialog dialog(desk.context(), nullptr);
        auto* edit = qobject_cast<QLineEdit*>(dialog.control("keywordedit"));
        dialog.click("addbtn");  // empty: nothing
        QCOMPARE(shown(dialog), QStringList());
        // The apostrophe in the last word checks that a quote character reaches the table and
        // comes back unchanged.
        for (const char* word : {"冷链", "危险品", "老王's"}) {
            edit->setText(QString::fromUtf8(word));
            dialog.click("addbtn");
        }
        QCOMPARE(shown(dialog), (QStringList{"1 老王's", "2 危险品", "3 冷链"}));
        // The lowest id belongs to 冷链, the first word added.
        const int old_id = stored_features(desk).front().id;
        edit->setText(QStringLiteral("冷链"));
        dialog.click("addbtn");
        // Adding a word that exists moves it to the top: there are still three rows, and 冷链 no
        // longer stands in its old place at the bottom.
        QCOMPARE(shown(dialog), (QStringList{"1 冷链", "2 老王's", "3 危险品"}));
        QVERIFY(FeatureKeywordStore(desk.db).newest_first().front().id > old_id);
        QCOMPARE(edit->text(), QStringLiteral("冷链"));  // the edit keeps its text
    }

    void highlight_lists_cascade_and_collect_each_word_once() {
        Desk desk(sotp_port(), probe_port());
        // The dialog fills its target list from this store, so it has to be emptied before the
        // dialog is built.
        HighlightKeywordStore(desk.db).replace({});
        LightKeyWordDialog dialog(desk.context(), nullptr);
        QWidget* provinces = dialog.control("provlist");
        QWidget* cities = dialog.control("citylist");
        QWidget* towns = dialog.control("townlist");
        QWidget* target = dialog.control("keywordlist");
        QVERIFY(entries(provinces).contains(QStringLiteral("浙江")));
        select(provinces, QStringLiteral("浙江"));
        QVERIFY(entries(cities).contains(QStringLiteral("杭州")));
        // A province alone fills the cities; the towns wait for a city to be chosen.
        QVERIFY(entries(towns).isEmpty());
        select(cities, QStringLiteral("杭州"));
        QVERIFY(!entries(towns).isEmpty());
        // The most specific selection is added, once.
        const QString town = entries(towns).front();
        select(towns, town);
        // Province, city and town are all selected now, yet just the town goes into the target.
        // The second click finds it there and adds nothing.
        dialog.click("addbtn");
        dialog.click("addbtn");
        QCOMPARE(entries(target), QStringList{town});
        // Another province empties the towns.
        select(provinces, QStringLiteral("吉林"));
        QVERIFY(entries(towns).isEmpty());
        QVERIFY(!entries(cities).contains(QStringLiteral("舒兰")));  // no extra entries
        QVERIFY(cities->isEnabled() && towns->isEnabled());
        dialog.click("addallcitybtn");
        // The town from before stays, and each listed city joins it. With n cities the target
        // holds n + 1 entries here, n + 2 after the double-click on a province, then n + 1 and n
        // after the two removals.
        QCOMPARE(entries(target).size(), 1 + entries(cities).size());
        // A double-click adds from a source list and removes from the target.
        dialog.activate("provlist", 0);
        QCOMPARE(entries(target).back(), entries(provinces).front());
        const int before = entries(target).size();
        // Row 0 is the town, because additions go to the end and it was the first.
        dialog.activate("keywordlist", 0);
        QCOMPARE(entries(target).size(), before - 1);
        QVERIFY(!entries(target).contains(town));
        select(target, entries(target).front());
        dialog.click("delbtn");
        QCOMPARE(entries(target).size(), before - 2);
        dialog.click("clearbtn");
        QVERIFY(entries(target).isEmpty());
    }

    void typed_words_are_split_and_kept_in_the_shared_history() {
        Desk desk(sotp_port(), probe_port());
        HighlightKeywordStore(desk.db).replace({});
        // This store and the dialog work on the same database, so what the dialog remembers or
        // clears can be read through this object later.
        KeywordHistoryStore history = KeywordHistoryStore::typed_keywords(desk.db);
        history.clear();
        // Remembered in this order, "ab" is the newer text and comes first in the box. The last
        // entry is an action, not a stored text.
        history.remember("旧词");
        history.remember("ab");
        LightKeyWordDialog dialog(desk.context(), nullptr);
        QWidget* box = dialog.control("keywordcmb");
        auto* edit = qobject_cast<QLineEdit*>(dialog.control("keywordedit"));
        QCOMPARE(history_entries(box),
                 (QStringList{"ab", "旧词", QStringLiteral("清除历史记录...")}));
        // Choosing an entry copies it into the edit.
        dialog.choose_history(1);
        QCOMPARE(edit->text(), QStringLiteral("旧词"));
        // Mixes a full-width comma, an ASCII comma and a blank. The full-width comma becomes an
        // ASCII one in both the edit and the history; the blank after a comma stays in that text
        // but is dropped from the word 冷链.
        edit->setText(QStringLiteral("装货，卸货, 冷链"));
        dialog.click("addmykeybtn");
        QCOMPARE(entries(dialog.control("keywordlist")), (QStringList{"装货", "卸货", "冷链"}));
        QCOMPARE(history_entries(box).front(), QStringLiteral("装货,卸货, 冷链"));
        QCOMPARE(edit->text(), QStringLiteral("装货,卸货, 冷链"));
        QCOMPARE(history.newest_first().front(), std::string("装货,卸货, 冷链"));
        // A blank before a comma stays with its word; a text again (in other letter case)
        // is listed once, on top.
        edit->setText(QStringLiteral("a ,b"));
        dialog.click("addmykeybtn");
        // mid(3) skips the three words added before.
        QCOMPARE(entries(dialog.control("keywordlist")).mid(3), (QStringList{"a ", "b"}));
        edit->setText(QStringLiteral("AB"));
        dialog.click("addmykeybtn");
        // "AB" takes the place of "ab" and moves to the top, leaving four texts and the clearing
        // entry, five in all.
        QCOMPARE(history_entries(box), (QStringList{"AB", "a ,b", "装货,卸货, 冷链", "旧词",
                                                    QStringLiteral("清除历史记录...")}));
        edit->clear();
        dialog.click("addmykeybtn");  // empty: nothing
        QCOMPARE(history_entries(box).size(), 5);
        // Clearing the history (asked first) leaves the clearing entry alone.
        dialog.choose_history(history_entries(box).size() - 1);
        QCOMPARE(prompter_.shown.back().text, QStringLiteral("确定要清除全部历史记录吗？"));
        QCOMPARE(history_entries(box), QStringList{QStringLiteral("清除历史记录...")});
        QVERIFY(history.newest_first().empty());
    }

    void enter_in_the_typing_box_adds_only_the_typed_words() {
        Desk desk(sotp_port(), probe_port());
        HighlightKeywordStore(desk.db).replace({});
        LightKeyWordDialog dialog(desk.context(), nullptr);
        dialog.show();
        // A region is selected, so "添  加" would add it.
        select(dialog.control("provlist"), QStringLiteral("浙江"));
        auto* edit = qobject_cast<QLineEdit*>(dialog.control("keywordedit"));
        edit->setFocus();
        edit->setText(QStringLiteral("冷链，整车"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(entries(dialog.control("keywordlist")), (QStringList{"冷链", "整车"}));
        // The history is not cleared in this test, so the newest entry is checked and not the
        // whole box.
        QCOMPARE(history_entries(dialog.control("keywordcmb")).front(),
                 QStringLiteral("冷链,整车"));
        edit->setText(QStringLiteral("零担"));
        QTest::keyClick(edit, Qt::Key_Enter);  // the keypad's Enter too
        QCOMPARE(entries(dialog.control("keywordlist")), (QStringList{"冷链", "整车", "零担"}));
        // Enter in a QDialog can press a default button and close the window; here it must do no
        // more than add the words.
        QVERIFY(dialog.isVisible());
    }

    // Follows a word from the editor through the store to the painted row, once closing without
    // saving and once saving. The published text holds 冷藏车 but neither starting word, so new red
    // in its row comes from the saved word.
    void saving_highlights_the_new_words_in_master_at_once() {
        Desk desk(sotp_port(), probe_port());
        // Set before logging in, so that "Master" starts with these two words.
        HighlightKeywordStore(desk.db).replace({"钢材", "木材"});
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        CMessageListUI* master = frame->master();
        QCOMPARE(master->get_keywords(), (std::vector<std::string>{"钢材", "木材"}));
        const std::string text = "高亮测试 冷藏车 求货 明天装";
        QCOMPARE(admin("/admin/publish", {{"account", "demo2"},
                                          {"type", "2"},
                                          {"city", "杭州"},
                                          {"from", "杭州"},
                                          {"message", text},
                                          {"phone", "13800000002"}}),
                 200);
        // Set by the wait below and read by the painting lambda through its reference capture, so
        // it must point to a row before red_pixels is called.
        CMessageElementUI* row = nullptr;
        QVERIFY(wait_until([&] {
            for (int i = 0; i < master->slot_count(); ++i) {
                // A slot can have no row, hence the null test before its record is read.
                CMessageElementUI* r = master->row_at(i);
                if (r != nullptr && r->record.Message == text) row = r;
            }
            return row != nullptr;
        }));
        // Paints the row into an off-screen image filled with white, so what is counted comes from
        // this one row and not from the window around it. Each call paints afresh with the
        // keywords "Master" holds at that moment.
        const auto red_pixels = [&] {
            QImage image(900, 400, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            measure_and_paint(*row, *master, RowContext{}, &painter, QRect(0, 0, 900, 400));
            int n = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) n += reddish(image.pixelColor(x, y));
            }
            return n;
        };
        // A baseline is needed because the row may contain red before any keyword matches.
        const int red_before = red_pixels();

        // Closing after edits changes nothing.
        frame->click("menu_highkeyword");
        auto* dialog = qobject_cast<LightKeyWordDialog*>(
            desk.context().navigator.open_window("highlightkeywords", frame));
        QVERIFY(dialog != nullptr);
        // The editor lists the stored words in reverse: 钢材, 木材 in the store appear as 木材, 钢材.
        QCOMPARE(entries(dialog->control("keywordlist")), (QStringList{"木材", "钢材"}));
        auto* edit = qobject_cast<QLineEdit*>(dialog->control("keywordedit"));
        edit->setText(QStringLiteral("冷藏车"));
        dialog->click("addmykeybtn");
        // The dialog is destroyed some time after it closes, and this pointer turns null when that
        // happens. The plain pointer must not be used from then on.
        QPointer<LightKeyWordDialog> alive(dialog);
        dialog->click("closebtn");
        QVERIFY(wait_until([&] { return alive == nullptr; }, 2000));
        QCOMPARE(HighlightKeywordStore(desk.db).highlight_words(),
                 (std::vector<std::string>{"钢材", "木材"}));
        // Leaves time for a late change notice to arrive; without the pause the next check could
        // pass before one had been handled.
        QTest::qWait(50);
        QCOMPARE(master->get_keywords(), (std::vector<std::string>{"钢材", "木材"}));

        // Saved: stored top to bottom, and "Master" paints the new word at once.
        frame->click("menu_highkeyword");
        dialog = qobject_cast<LightKeyWordDialog*>(
            desk.context().navigator.open_window("highlightkeywords", frame));
        QVERIFY(dialog != nullptr);
        edit = qobject_cast<QLineEdit*>(dialog->control("keywordedit"));
        edit->setText(QStringLiteral("冷藏车"));
        dialog->click("addmykeybtn");
        // Copied before saving, since the dialog and its list are gone afterwards.
        const QStringList list = entries(dialog->control("keywordlist"));
        QCOMPARE(list, (QStringList{"木材", "钢材", "冷藏车"}));
        alive = dialog;
        dialog->click("savebtn");
        QVERIFY(wait_until([&] { return alive == nullptr; }, 2000));
        // Saving writes the list from top to bottom, so the stored order is now 木材, 钢材, 冷藏车 and no
        // longer that of the start.
        QCOMPARE(HighlightKeywordStore(desk.db).highlight_words(), strings(list));
        // "Master" takes the words over shortly after the save, so the check waits. Painting comes
        // after it, or the old keywords might still be in use.
        QVERIFY(wait_until([&] { return master->get_keywords() == strings(list); }, 3000));
        // The margin of 20 pixels asks for clearly more red than before, not a stray pixel or two.
        QVERIFY2(red_pixels() > red_before + 20,
                 qPrintable(QStringLiteral("%1 -> %2").arg(red_before).arg(red_pixels())));
        // QPointer does not own the frame, so it is deleted by hand, while the Desk it was logged
        // in with still exists.
        delete frame;
    }

    void the_feature_editor_opens_from_the_menu() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        frame->click("menu_tskeyword");
        auto* dialog = qobject_cast<KeywordDialog*>(
            desk.context().navigator.open_window("featurekeywords", frame));
        QVERIFY(dialog != nullptr);
        QVERIFY(dialog->isVisible());
        // Any modality will do, window or application; the editor must just not be modeless.
        QVERIFY(dialog->windowModality() != Qt::NonModal);
        // Opening it again raises the same window.
        frame->click("menu_tskeyword");
        // Comparing the pointers shows that the second click and this call made no second dialog.
        QCOMPARE(desk.context().navigator.open_window("featurekeywords", frame), dialog);
        dialog->close();
        delete frame;
    }
};

}  // namespace kemo

// The moc include that follows is needed because the class with Q_OBJECT is defined in this source
// file and not in a header.
KEMO_TEST_MAIN(kemo::KeywordEditorsTest)
#include "keyword_editors_test.moc"
