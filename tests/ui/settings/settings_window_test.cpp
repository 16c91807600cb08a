// The settings window: its layout and names, the font lists, filling from the stored
// values, the switch groups and single switches, the colour picker, and saving: the new
// colours and fonts reach the rows the main window paints.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "db/display_settings.h"
#include "db/option_switches.h"
#include "info/markup.h"
#include "info/row_text.h"
#include "test_main.h"
#include "ui/detail/detail_dialog.h"
#include "ui/list/message_element.h"
#include "ui/list/message_list.h"
#include "ui/list/row_paint.h"
#include "ui/main/main_frame.h"
#include "ui/search/live_alerts.h"
#include "ui/settings/color_picker.h"
#include "ui/settings/font_choices.h"
#include "ui/settings/setting_dialog.h"
#include "ui/widgets/rich_label.h"
#include "window_test_base.h"

namespace kemo {

using namespace test;

namespace {

// Null when no control has this name or it is not a check box. The single-switch test checks for
// that; the group tests use the pointer directly.
QCheckBox* box(SettingDialog& d, const char* name) {
    return qobject_cast<QCheckBox*>(d.control(QString::fromLatin1(name)));
}
QComboBox* combo(SettingDialog& d, const char* name) {
    return qobject_cast<QComboBox*>(d.control(QString::fromLatin1(name)));
}
// The colour comes back with its alpha byte, so expected values are written as 0xFFrrggbb, for
// example 0xFFFF0000 for red.
QRgb color_of(SettingDialog& d, const char* name) {
    return button_color(qobject_cast<QPushButton*>(d.control(QString::fromLatin1(name))));
}

// The open colour picker, if any.
CColorPicker* open_picker() {
    // The picker is a window of its own, not a child of the dialog, so it is looked for among the
    // top-level widgets. The visibility test skips one that is hidden but not yet destroyed.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* p = qobject_cast<CColorPicker*>(w); p != nullptr && p->isVisible()) return p;
    }
    return nullptr;
}

// Picks palette entry `index` for the colour button `button`, as the user does.
void pick(SettingDialog& d, const char* button, int index) {
    d.click(QString::fromLatin1(button));
    // A failed QVERIFY in this helper returns from the helper alone; the calling test carries on
    // and then meets the unchanged colour in its own checks.
    CColorPicker* picker = open_picker();
    QVERIFY(picker != nullptr);
    // The picker is deleted after a choice, and the guarded pointer turns null when that happens.
    // Waiting for it here means the next pick() cannot find the old picker, so several picks can
    // follow one another.
    QPointer<CColorPicker> gone(picker);
    picker->swatch(index)->click();
    QVERIFY(wait_until([&] { return gone == nullptr; }, 2000));
}

// Reads through a fresh OptionSwitches on the desk's database, so the tests compare what was
// stored and not what a check box shows. An empty optional is unequal to both "true" and "false".
std::optional<std::string> stored(Desk& desk, std::string_view name) {
    return OptionSwitches(desk.db).value(name);
}

// Position of a colour in the picker's palette, so that tests can name a colour and not a place.
// The entries have no alpha byte, so the argument must be 0x3CB371 and not 0xFF3CB371; a colour
// that is not found gives -1.
int index_of(QRgb rgb) {
    for (std::size_t i = 0; i < kPickerPalette.size(); ++i) {
        if (kPickerPalette[i] == rgb) return int(i);
    }
    return -1;
}

// Exact matches only. The mask drops the alpha byte of the pixel, so 0xFFC0FFFF in the image
// matches an `rgb` of 0xC0FFFF, while an argument that carries alpha would never match. The
// comparison is evaluated before the += and adds 1 or 0.
int count_pixels(const QImage& image, QRgb rgb) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFFu) == rgb;
    }
    return n;
}

// Counts by a condition and not by one value, for text: smoothed glyph edges blend with the
// background, so few of their pixels may have the exact text colour.
int count_near(const QImage& image, const std::function<bool(QColor)>& test) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) n += test(image.pixelColor(x, y));
    }
    return n;
}

}  // namespace

// Each test builds its own Desk, so settings stored by one test are not what the next one opens
// with. Objects that use the desk are declared after it or deleted by hand before the end, so that
// the desk outlives them.
class SettingsWindowTest : public WindowTestBase {
    Q_OBJECT

  private slots:
    void the_layout_s_controls_are_there_and_named() {
        Desk desk(sotp_port(), probe_port());
        SettingDialog dialog(desk.context(), nullptr);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("配置中心"));
        for (const char* name : {"fontcmb", "fontsizecmb", "detailfontmsgcmb", "detailfontmsgsize",
                                 "detailfonttelcmb", "detailfonttelsize"})
            QVERIFY2(combo(dialog, name) != nullptr, name);
        QCOMPARE(SettingDialog::color_buttons().size(), 9);
        // The loop goes over the dialog's own list of names, so a button added there is measured
        // too; the count above then has to change with it.
        for (const QString& name : SettingDialog::color_buttons())
            QCOMPARE(dialog.control(name)->size(), QSize(42, 20));
        // The size lists of the layout.
        const auto items = [&](const char* name) {
            QStringList out;
            for (int i = 0; i < combo(dialog, name)->count(); ++i)
                out << combo(dialog, name)->itemText(i);
            return out;
        };
        QCOMPARE(items("fontsizecmb").join(' '), QStringLiteral("16 20 24 28 32 36 40 44 48"));
        QCOMPARE(items("detailfontmsgsize").join(' '), QStringLiteral("16 20 24 28 32 36 40"));
        QCOMPARE(items("detailfonttelsize").join(' '), QStringLiteral("16 20 24 28 32 36 40"));
        // Walks the window as a screen reader would. The joined list of unnamed controls is the
        // failure message, so a failing run says which control lacks its name.
        auto tree = accessible_tree(QAccessible::queryAccessibleInterface(&dialog));
        QVERIFY2(unnamed_controls(tree).isEmpty(), qPrintable(unnamed_controls(tree).join("; ")));
        // A colour button says what it colours and which colour it holds.
        QAccessibleInterface* kw = node_of(tree, "kwcolorbtn");
        QVERIFY(kw != nullptr);
        QCOMPARE(kw->text(QAccessible::Name), QStringLiteral("关键字颜色"));
        QCOMPARE(kw->text(QAccessible::Description), QStringLiteral("#FF0000"));
        // Each caption names the control beside it.
        for (const char* caption : {"fontcaption", "fontsizecaption", "msgcolorcaption",
                                    "backcolorcaption", "detailmsgcaption", "detailtelcaption"}) {
            auto* label = qobject_cast<QLabel*>(dialog.control(QString::fromLatin1(caption)));
            QVERIFY2(label != nullptr && label->buddy() != nullptr, caption);
        }
    }

    void the_font_lists_hold_the_installed_chinese_faces_in_order() {
        const QStringList& faces = chinese_font_list();
        const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        // Without this check an empty list would satisfy the loop over the faces below without
        // testing anything.
        QVERIFY(!faces.isEmpty());
        // The bundled face is there; the Windows faces are not installed here.
        QVERIFY(faces.contains(QStringLiteral("WenQuanYi Micro Hei")));
        QVERIFY(!is_font_installed(QStringLiteral("微软雅黑")));
        QVERIFY(!is_font_installed(QString()));
        // A face that is not installed is mapped to one that is. Later tests rely on this:
        // settings that name a Windows face are shown and drawn with the bundled one.
        QCOMPARE(installed_face(QStringLiteral("微软雅黑")), QStringLiteral("WenQuanYi Micro Hei"));
        QCOMPARE(installed_face(QStringLiteral("宋体")), QStringLiteral("WenQuanYi Micro Hei"));
        // Only faces that write Simplified Chinese, in the font system's order.
        int last = -1;
        for (const QString& face : faces) {
            QVERIFY2(QFontDatabase::writingSystems(face).contains(QFontDatabase::SimplifiedChinese),
                     qPrintable(face));
            // On Windows a family name with a leading '@' is the variant for vertical writing,
            // which is no use for the rows.
            QVERIFY(!face.startsWith(QLatin1Char('@')));
            // One comparison checks both membership and order. A face missing from the system's
            // list gives -1, which is not greater than the starting value of -1, so it fails even
            // as the first entry; a repeated face gives the same position twice and fails as well.
            const int at = chinese.indexOf(face);
            QVERIFY2(at > last, qPrintable(face));
            last = at;
        }
        // An installed face without Chinese is left out.
        bool latin_seen = false;
        for (const QString& family : QFontDatabase::families()) {
            if (QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese))
                continue;
            // Records that the loop met at least one face to exclude. On a machine where every
            // font writes Chinese, the exclusion check would never run.
            latin_seen = true;
            QVERIFY2(!faces.contains(family), qPrintable(family));
        }
        QVERIFY2(latin_seen, "no font without Chinese is installed to tell the filter by");
        // All three lists offer exactly the list.
        Desk desk(sotp_port(), probe_port());
        SettingDialog dialog(desk.context(), nullptr);
        for (const char* name : {"fontcmb", "detailfontmsgcmb", "detailfonttelcmb"}) {
            QStringList items;
            for (int i = 0; i < combo(dialog, name)->count(); ++i)
                items << combo(dialog, name)->itemText(i);
            // Compares whole lists, so a missing, extra or reordered entry in any of the three
            // boxes fails.
            QCOMPARE(items, faces);
        }
    }

    void stored_values_fill_the_window() {
        Desk desk(sotp_port(), probe_port());
        {
            // A new file: the Windows face shows as the face drawn instead, the stored 26
            // is not offered and "28" stays.
            SettingDialog dialog(desk.context(), nullptr);
            QCOMPARE(combo(dialog, "fontcmb")->currentText(),
                     QStringLiteral("WenQuanYi Micro Hei"));
            QCOMPARE(combo(dialog, "fontsizecmb")->currentText(), QStringLiteral("28"));
            QCOMPARE(combo(dialog, "detailfontmsgsize")->currentText(), QStringLiteral("20"));
            // The row stores colours as plain 0xRRGGBB numbers; the buttons hold them opaque.
            // Stored black, 0, therefore reads back as 0xFF000000.
            QCOMPARE(color_of(dialog, "msgcolorbtn"), QRgb(0xFF000000));
            QCOMPARE(color_of(dialog, "telcolorbtn"), QRgb(0xFF800000));
            QCOMPARE(color_of(dialog, "detailmsgcolorbtn"), QRgb(0xFF0000FF));
            // The flag is set by the lists' own first selections.
            QVERIFY(dialog.settings_changed());
        }
        // The dereference needs the settings row to exist, which it does in a new desk. Starting
        // from the stored row leaves the fields that are not assigned below at their values.
        DisplaySettings s = *DisplaySettings::read(desk.db);
        s.msgcolor = 0x123456;
        s.backcolor2 = 0xABCDEF;
        // 44 is offered only by the list for the rows; both detail lists end at 40. The value 36
        // below is in all of them.
        s.fontsize = 44;
        s.detailtelsize = 36;
        s.detailtelfont = "no such face";
        // Colours and fonts are written by separate calls, and this test changes both kinds. The
        // next dialog is built after them because it is filled from what is stored at that moment.
        DisplaySettings::store_colors(desk.db, s);
        DisplaySettings::store_fonts(desk.db, s);
        SettingDialog dialog(desk.context(), nullptr);
        QCOMPARE(color_of(dialog, "msgcolorbtn"), QRgb(0xFF123456));
        QCOMPARE(color_of(dialog, "backcolor2btn"), QRgb(0xFFABCDEF));
        QCOMPARE(combo(dialog, "fontsizecmb")->currentText(), QStringLiteral("44"));
        QCOMPARE(combo(dialog, "detailfonttelsize")->currentText(), QStringLiteral("36"));
        QCOMPARE(combo(dialog, "detailfonttelcmb")->currentText(),
                 QStringLiteral("WenQuanYi Micro Hei"));
        // Without a row: the built-in colours, nothing to save into.
        desk.db.exec_dml("delete from Setting_tbl");
        SettingDialog empty(desk.context(), nullptr);
        QCOMPARE(color_of(empty, "kwcolorbtn"), QRgb(0xFFFF0000));
        QCOMPARE(color_of(empty, "frontcolorbtn"), QRgb(0xFF008080));
        QCOMPARE(color_of(empty, "backcolorbtn"), QRgb(0xFFFFFFFF));
        // Saving without a row must not create one: the read below still finds nothing.
        empty.click("savebtn");
        QVERIFY(!DisplaySettings::read(desk.db).has_value());
    }

    // Runs the same steps for both groups, each with its own three boxes and stored rows. The
    // clicks are stored at once, with no press of the save button, so stored() can be asked after
    // every step.
    void each_switch_group_keeps_one_switch_on() {
        Desk desk(sotp_port(), probe_port());
        for (const char* prefix : {"show_send", "show_search"}) {
            const QString p = QString::fromLatin1(prefix);
            // The control names and the stored names differ in form: show_send2 is stored as
            // ShowSend2, show_search2 as ShowSearch2.
            const std::string row = p == QLatin1String("show_send") ? "ShowSend" : "ShowSearch";
            SettingDialog dialog(desk.context(), nullptr);
            // Looks the box up anew on each call. The temporary text behind qPrintable lives until
            // the end of the full expression, which is long enough for the lookup.
            auto b = [&](int i) { return box(dialog, qPrintable(p + QString::number(i))); };
            // The steps below count down from three ticked boxes, so this starting state is a
            // precondition of the rest.
            for (int i = 1; i <= 3; ++i) QVERIFY(b(i)->isChecked() && b(i)->isEnabled());
            // Off with one: two left on, both can still go.
            dialog.click(p + "2");
            QVERIFY(!b(2)->isChecked());
            QCOMPARE(stored(desk, row + "2"), std::optional<std::string>("false"));
            QVERIFY(b(1)->isEnabled() && b(3)->isEnabled());
            // Off with a second: the third cannot go.
            dialog.click(p + "1");
            QCOMPARE(stored(desk, row + "1"), std::optional<std::string>("false"));
            // The rule is kept by disabling the last ticked box. With 1 and 2 off, box 3 stays
            // ticked and greyed.
            QVERIFY(b(3)->isChecked() && !b(3)->isEnabled());
            // A click on the locked box has to leave both the tick and the stored "true" alone.
            dialog.click(p + "3");
            QVERIFY(b(3)->isChecked());
            QCOMPARE(stored(desk, row + "3"), std::optional<std::string>("true"));
            {
                // Opened again: the same state, the last one locked.
                SettingDialog again(desk.context(), nullptr);
                // The lock is not itself stored; a new dialog has to work it out from the three
                // values, here false, false, true.
                auto a = [&](int i) { return box(again, qPrintable(p + QString::number(i))); };
                QVERIFY(!a(1)->isChecked() && !a(2)->isChecked() && a(3)->isChecked());
                QVERIFY(a(1)->isEnabled() && a(2)->isEnabled() && !a(3)->isEnabled());
            }
            // Any switch on again frees the other two.
            dialog.click(p + "2");
            QCOMPARE(stored(desk, row + "2"), std::optional<std::string>("true"));
            QVERIFY(b(1)->isEnabled() && b(3)->isEnabled());
            // A group stored all 'false' shows three free boxes.
            for (int i = 1; i <= 3; ++i)
                OptionSwitches(desk.db).set(row + std::to_string(i), false);
            // A state that clicking cannot reach, so it is written straight to the switches. If
            // the lock were applied to boxes that are off, none of them could be ticked again.
            SettingDialog off(desk.context(), nullptr);
            for (int i = 1; i <= 3; ++i) {
                QCheckBox* c = box(off, qPrintable(p + QString::number(i)));
                QVERIFY(!c->isChecked() && c->isEnabled());
            }
        }
    }

    void single_switches_are_stored_as_they_are_clicked() {
        Desk desk(sotp_port(), probe_port());
        // Removing the row makes the box fall back on its default, so this case covers both
        // showing a default and storing a value where there was none.
        desk.db.exec_dml("delete from Setting2_tbl where setname='SaveSearch1Key'");
        SettingDialog dialog(desk.context(), nullptr);
        struct Case {
            const char* box;
            const char* row;
            bool ticked;  // at opening
        };
        // SaveSearch1Key and SendAutoClose have no row here; their defaults show.
        const Case cases[] = {{"show_sendresult", "ShowSendPrompt", true},
                              {"save_search1key", "SaveSearch1Key", true},
                              {"send_autoclose", "SendAutoClose", false},
                              {"searchpanel_save", "SaveSearchPanel", true},
                              {"search_alert", "SearchAlert", true}};
        // Two clicks per box check both directions. For send_autoclose, which opens unticked, the
        // stored text goes to "true" and then to "false"; for the others it goes to "false" and
        // back to "true".
        for (const Case& c : cases) {
            QCheckBox* b = box(dialog, c.box);
            QVERIFY2(b != nullptr, c.box);
            QCOMPARE(b->isChecked(), c.ticked);
            dialog.click(QString::fromLatin1(c.box));
            QCOMPARE(stored(desk, c.row), std::optional<std::string>(c.ticked ? "false" : "true"));
            dialog.click(QString::fromLatin1(c.box));
            QCOMPARE(stored(desk, c.row), std::optional<std::string>(c.ticked ? "true" : "false"));
        }
    }

    void defaults_and_keys_store_nothing() {
        Desk desk(sotp_port(), probe_port());
        DisplaySettings s = *DisplaySettings::read(desk.db);
        // Green differs from the built-in red, so the press of the defaults button below has a
        // visible effect and a wrongly stored default would show in the final comparison.
        s.kwcolor = 0x00FF00;
        DisplaySettings::store_colors(desk.db, s);
        const DisplaySettings before = *DisplaySettings::read(desk.db);
        {
            // On the heap and deleted on close, so that the guarded pointer tells a closed window
            // from one that is merely hidden. A dialog on the stack must not have this attribute.
            auto* dialog = new SettingDialog(desk.context(), nullptr);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            QPointer<SettingDialog> alive(dialog);
            dialog->show();
            QCOMPARE(color_of(*dialog, "kwcolorbtn"), QRgb(0xFF00FF00));
            // Index 0 is size 16. Moving away from 28 first is what makes the check for 28 after
            // the defaults button mean something.
            combo(*dialog, "fontsizecmb")->setCurrentIndex(0);
            dialog->click("defaultbtn");
            QCOMPARE(color_of(*dialog, "kwcolorbtn"), QRgb(0xFFFF0000));
            QCOMPARE(combo(*dialog, "fontsizecmb")->currentText(), QStringLiteral("28"));
            QCOMPARE(combo(*dialog, "detailfontmsgsize")->currentText(), QStringLiteral("20"));
            QCOMPARE(combo(*dialog, "detailfonttelsize")->currentText(), QStringLiteral("20"));
            QCOMPARE(combo(*dialog, "fontcmb")->currentIndex(), 0);
            // Escape is swallowed; Enter closes without saving.
            QTest::keyClick(dialog, Qt::Key_Escape);
            QVERIFY(alive != nullptr && dialog->isVisible());
            QTest::keyClick(dialog, Qt::Key_Return);
            QVERIFY(wait_until([&] { return alive == nullptr; }, 2000));
        }
        // Compares the whole row with the copy taken before the dialog opened, so a change to any
        // compared field fails, not only to the colour and size used here.
        QCOMPARE(*DisplaySettings::read(desk.db), before);
        SettingDialog dialog(desk.context(), nullptr);
        dialog.click("defaultbtn");
        dialog.click("closebtn");
        QCOMPARE(*DisplaySettings::read(desk.db), before);
    }

    void the_picker_sits_on_its_button_and_colours_it() {
        Desk desk(sotp_port(), probe_port());
        SettingDialog dialog(desk.context(), nullptr);
        dialog.show();
        // The positions below are in screen coordinates and the focus check needs a real window,
        // so the dialog has to be on screen before the picker opens.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* button = qobject_cast<QPushButton*>(dialog.control("tailcolorbtn"));
        dialog.click("tailcolorbtn");
        CColorPicker* picker = open_picker();
        QVERIFY(picker != nullptr);
        QCOMPARE(picker->objectName(), QStringLiteral("ColorWindow"));
        QCOMPARE(picker->target(), button);
        // Centred on the button's left edge, ending at its bottom.
        const QPoint anchor = button->mapToGlobal(QPoint(0, button->height()));
        const QRect at = picker->frameGeometry();
        // Integer division: the picker's left edge is half its width, rounded down, to the left of
        // the button's left edge.
        QCOMPARE(at.left(), anchor.x() - picker->width() / 2);
        QCOMPARE(at.top(), anchor.y() - picker->height());
        // Five rows of eight swatches of the palette, in order, 10 x 10 pixels.
        for (int i = 0; i < 40; ++i) {
            QPushButton* swatch = picker->swatch(i);
            QVERIFY(swatch != nullptr);
            QCOMPARE(swatch->size(), QSize(10, 10));
            QCOMPARE(button_color(swatch), QRgb(0xFF000000 | kPickerPalette[i]));
            // The first swatch of a row has no left neighbour to compare with. Swatch 8, for
            // example, is only checked to be below swatch 0, and swatch 9 to be right of 8 and
            // below 1.
            if (i % 8 != 0) QVERIFY(swatch->x() > picker->swatch(i - 1)->x());
            if (i >= 8) QVERIFY(swatch->y() > picker->swatch(i - 8)->y());
        }
        // Forty swatches use the indexes 0 to 39; the first index past them gives null.
        QVERIFY(picker->swatch(40) == nullptr);
        // The keyboard starts on the button's own colour (grey, 808080, is not in the
        // palette: the first swatch).
        QCOMPARE(QApplication::focusWidget(), picker->swatch(0));
        // A swatch colours the button, opaque; the painted button shows it.
        QPointer<CColorPicker> gone(picker);
        picker->swatch(index_of(0x3CB371))->click();
        QVERIFY(wait_until([&] { return gone == nullptr; }, 2000));
        QCOMPARE(button_color(button), QRgb(0xFF3CB371));
        const QImage face = button->grab().toImage();
        // Reads the middle of the button as painted, so it catches a colour that is stored in the
        // button but not drawn.
        QCOMPARE(face.pixel(face.width() / 2, face.height() / 2) & 0xFFFFFFu, QRgb(0x3CB371));
        QCOMPARE(face.pixel(0, 0) & 0xFFFFFFu, QRgb(0x000000));  // the border
        // Dismissed without a choice (Escape, as a click elsewhere): nothing changes, but
        // the window counts a change.
        dialog.click("kwcolorbtn");
        picker = open_picker();
        QVERIFY(picker != nullptr);
        // The same guard now follows the second picker; it became null when the first was deleted.
        gone = picker;
        // The key is sent to the widget with the focus, which is inside the picker. Sent to the
        // dialog it would test the dialog's own handling of Escape.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(wait_until([&] { return gone == nullptr; }, 2000));
        QCOMPARE(color_of(dialog, "kwcolorbtn"), QRgb(0xFFFF0000));
        QVERIFY(dialog.settings_changed());
    }

    void saved_colours_and_fonts_reach_the_painted_rows() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        // A text of its own lets the row be recognised among whatever else the list shows.
        const std::string text = "设置测试 杭州到宁波 整车 9.6米 今日装货";
        QCOMPARE(admin("/admin/publish", {{"account", "demo2"},
                                          {"type", "1"},
                                          {"city", "杭州"},
                                          {"from", "杭州"},
                                          {"message", text},
                                          {"phone", "13800000001"}}),
                 200);
        CMessageListUI* master = frame->master();
        CMessageElementUI* row = nullptr;
        // The published message reaches the list some time after the request returns, so the list
        // is searched until it turns up. Slots may have no row, hence the null check. The pointer
        // found is used until the end of the test.
        QVERIFY(wait_until([&] {
            for (int i = 0; i < master->slot_count(); ++i) {
                CMessageElementUI* r = master->row_at(i);
                if (r != nullptr && r->record.Message == text) row = r;
            }
            return row != nullptr;
        }));
        // The Windows face stored by a new file is drawn with the installed Chinese face.
        QCOMPARE(master->get_font_face(), std::string("WenQuanYi Micro Hei"));
        // Without a painter the row is only measured, at a width of 600. The same call with the
        // same width after saving makes the two heights comparable.
        const int height_before =
            measure_and_paint(*row, *master, RowContext{}, nullptr, QRect(0, 0, 600, 2000));

        frame->click("menu_title_setting");
        // Asking the navigator for the window by name is how the test gets a pointer to the dialog
        // after the menu click.
        auto* dialog =
            qobject_cast<SettingDialog*>(desk.context().navigator.open_window("settings", frame));
        QVERIFY(dialog != nullptr);
        QVERIFY(dialog->isModal() || dialog->windowModality() != Qt::NonModal);
        pick(*dialog, "msgcolorbtn", index_of(0x0000FF));
        pick(*dialog, "backcolor2btn", index_of(0xC0FFFF));
        pick(*dialog, "kwcolorbtn", index_of(0xFF0000));
        QComboBox* size = combo(*dialog, "fontsizecmb");
        // An entry that is not in the list would give -1 and clear the selection, so 40 here and
        // 32 below have to be sizes their lists offer.
        size->setCurrentIndex(size->findText(QStringLiteral("40")));
        QComboBox* detail_size = combo(*dialog, "detailfontmsgsize");
        detail_size->setCurrentIndex(detail_size->findText(QStringLiteral("32")));
        pick(*dialog, "detailmsgcolorbtn", index_of(0x800080));
        // Taken before the click, because saving closes and deletes the dialog and the plain
        // pointer must not be used after that.
        QPointer<SettingDialog> alive(dialog);
        dialog->click("savebtn");
        QVERIFY(wait_until([&] { return alive == nullptr; }, 2000));
        const DisplaySettings saved = *DisplaySettings::read(desk.db);
        QCOMPARE(saved.msgcolor, 0x0000FF);
        // 16711680 is 0xFF0000: the button held 0xFFFF0000, and the top byte is gone in the stored
        // number.
        QCOMPARE(saved.kwcolor, 16711680);  // stored without its alpha byte
        QCOMPARE(saved.backcolor2, 0xC0FFFF);
        QCOMPARE(saved.fontsize, 40);
        // No face was chosen in this test. Saving writes the face the list shows, so the name of
        // the missing Windows face is replaced in the row.
        QCOMPARE(saved.font, std::string("WenQuanYi Micro Hei"));

        // Code 103 applies them to both lists at once.
        QVERIFY(wait_until([&] { return master->get_font_size() == 40; }, 3000));
        // The text colour is kept without alpha and the background with it, so the same kind of
        // stored number is expected as 0x0000FF in one and 0xFFC0FFFF in the other.
        for (CMessageListUI* list : {frame->master(), frame->search()}) {
            QCOMPARE(list->get_text_color(), std::uint32_t(0x0000FF));
            QCOMPARE(list->get_back_color(), std::uint32_t(0xFFC0FFFF));
            QCOMPARE(list->get_font_face(), std::string("WenQuanYi Micro Hei"));
            QCOMPARE(list->get_font_style(), std::string());
        }
        // The row is laid out larger, in the face with blanks, quoted in its mark-up.
        QVERIFY(measure_and_paint(*row, *master, RowContext{}, nullptr, QRect(0, 0, 600, 2000)) >
                height_before);
        // Checks the composed text through the parser and not by searching the string: a face name
        // with blanks only comes out whole, with size 40, if the mark-up quotes it properly.
        const MarkupDocument doc =
            parse_markup(compose_row_text(row->record, *master, "杭州", false));
        bool face_seen = false;
        for (const MarkupItem& item : doc.items) {
            if (item.kind == MarkupItemKind::Text && item.style.font &&
                item.style.font->face == "WenQuanYi Micro Hei" && item.style.font->size == 40)
                face_seen = true;
        }
        QVERIFY(face_seen);
        // Painted: the even-row background and blue text in the list's pixels.
        frame->showNormal();
        // A fixed size gives the list enough area for the pixel counts below; the short wait lets
        // the layout and repaint happen before the picture is taken.
        frame->resize(1000, 700);
        QTest::qWait(50);
        const QImage painted = master->grab().toImage();
        QVERIFY(count_pixels(painted, 0xC0FFFF) > 100);
        // The limits accept strong blue only. The background C0FFFF has red 192 and green 255, so
        // it is never counted, while slightly blended glyph pixels still are.
        QVERIFY(count_near(painted, [](QColor c) {
                    return c.blue() > 180 && c.red() < 90 && c.green() < 90;
                }) > 20);
        // The detail view reads its fonts and colours when it fills: the installed face
        // (quoted, for its blanks), the new size and colour.
        QPointer<DetailDialog> detail = desk.context().navigator.open_detail(frame, row);
        QVERIFY(detail != nullptr);
        // The lookup is by object name as a plain widget; the cast then gives null if the control
        // is of another class, which the next line catches.
        auto* message = qobject_cast<CRichLabel*>(detail->findChild<QWidget*>("detail_msg"));
        QVERIFY(message != nullptr);
        QVERIFY2(message->text().startsWith(QStringLiteral("{f 'WenQuanYi Micro Hei' 32 bold}")),
                 qPrintable(message->text()));
        QVERIFY2(message->text().contains(QStringLiteral("{c #800080}")),
                 qPrintable(message->text()));
        // The detail window was opened on the frame, so it is closed first. The frame then goes
        // before the desk, which is destroyed at the end of the function.
        detail->close();
        delete frame;
    }

    // The bold style follows from the stored name and not from the face drawn: the drawn face is
    // the same bundled one as in the previous test, where the style stayed empty.
    void the_face_song_makes_rows_bold() {
        Desk desk(sotp_port(), probe_port());
        DisplaySettings s = *DisplaySettings::read(desk.db);
        s.font = "宋体";
        DisplaySettings::store_fonts(desk.db, s);
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        QVERIFY(wait_until([&] { return frame->master()->get_font_style() == "bold"; }, 3000));
        QCOMPARE(frame->master()->get_font_face(), std::string("WenQuanYi Micro Hei"));
        delete frame;
    }

    void the_alternate_layout_opens_settings_with_its_button() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "changsha");
        // This account gets the alternate main window, and the rest of the test depends on it:
        // settings are opened by a button here and not by the menu title.
        QVERIFY(frame != nullptr && frame->is_alternate());
        QVERIFY(frame->controls().has(QStringLiteral("setbtn")));
        QVERIFY(frame->control("setbtn")->isEnabled());
        frame->click("setbtn");
        QWidget* settings = desk.context().navigator.open_window("settings", frame);
        QVERIFY(qobject_cast<SettingDialog*>(settings) != nullptr);
        QVERIFY(settings->isVisible());
        settings->close();
        delete frame;
    }

    void the_alert_switch_reaches_the_main_window() {
        Desk desk(sotp_port(), probe_port());
        QPointer<MainFrame> frame = log_in(desk, "demo");
        QVERIFY(frame != nullptr);
        // The alert has to be on at the start, since the single click below toggles it and the
        // test expects it off afterwards.
        QVERIFY(frame->live_alerts() != nullptr && frame->live_alerts()->enabled());
        // The 管理 menu no longer carries the switch.
        QVERIFY(!frame->menu_items().has(QStringLiteral("menu_searchalert")));
        frame->click("menu_title_setting");
        auto* dialog =
            qobject_cast<SettingDialog*>(desk.context().navigator.open_window("settings", frame));
        QVERIFY(dialog != nullptr);
        dialog->click("search_alert");
        QPointer<SettingDialog> alive(dialog);
        dialog->click("closebtn");
        QVERIFY(wait_until([&] { return alive == nullptr; }, 2000));
        // The dialog was left with the close button and not with save, so this shows that a switch
        // takes effect in the running window without saving, as well as in the stored row.
        QVERIFY(!frame->live_alerts()->enabled());
        QCOMPARE(stored(desk, "SearchAlert"), std::optional<std::string>("false"));
        delete frame;
    }
};

}  // namespace kemo

// The include after this line brings in the meta-object code for the class declared in this source
// file. Without it the test slots could not be found or linked.
KEMO_TEST_MAIN(kemo::SettingsWindowTest)
#include "settings_window_test.moc"
