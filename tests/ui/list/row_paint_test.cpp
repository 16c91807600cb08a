// The paint of one row: height, even-row background, selection picture, separator line,
// blocked publishers, keyword colour and link areas.

#include "ui/list/row_paint.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtTest>
#include <cmath>

#include "info/markup.h"
#include "test_main.h"
#include "ui/list/message_list.h"
#include "ui/widgets/rich_text.h"
#include "ui_test_support.h"

using namespace kemo;
using namespace kemo::test;

namespace {

// Paints single list rows onto an off-screen picture and checks the pixels, the row text and the
// link areas that the paint leaves behind. A test sets up a list, makes a row and passes both to
// paint_row, which attaches the row under the given index and returns the picture with the
// measured height. The row keeps its text and links after the paint, so they are read from the row
// itself and only after paint_row has run. The index decides the parity: 0 is an even row with the
// background, 1 an odd one without it. A line colour of 0 switches the separator off where it
// would disturb the pixel checks.
struct Painted {
    QImage image;
    int height = 0;
};

// Paints `row` as array index `index` of `list` on a white image.
Painted paint_row(CMessageListUI& list, CMessageElementUI& row, int index,
                  const std::function<bool(std::int32_t)>* blocked = nullptr) {
    // measure_and_paint is given no index, so the one attached here is what makes the row even or
    // odd.
    row.attach(&list, index);
    Painted out;
    // A new QImage has undefined content; the white fill below is what lets the tests read white
    // as "nothing drawn".
    out.image = QImage(500, 300, QImage::Format_RGB32);
    out.image.fill(Qt::white);
    QPainter painter(&out.image);
    // The rectangle offers the full 300 pixels, while the result is the height the row really
    // took. Tests use that height to find the bottom edge.
    out.height =
        measure_and_paint(row, list, RowContext{"", blocked}, &painter, QRect(0, 0, 500, 300));
    return out;
}

// Stops at the first match. QRect's bottom() and right() are inclusive (top + height - 1), so <=
// covers exactly the area, and an empty area gives false. The area has to lie inside the image,
// since pixelColor has no valid colour outside it.
bool has_pixel(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (test(image.pixelColor(x, y))) return true;
        }
    }
    return false;
}

// The limits leave room for smoothed glyph edges: (200, 40, 40) counts, a pale edge such as (255,
// 128, 128) does not.
bool reddish(QColor c) { return c.red() > 180 && c.green() < 80 && c.blue() < 80; }

}  // namespace

// Each test builds its own list, so the colours, fonts and keywords set in one test do not reach
// the next.
class RowPaintTest : public QObject {
    Q_OBJECT

  private slots:
    void placeholder_is_one_blank_line_high() {
        CMessageListUI list;
        list.set_line_color(0);
        RowPtr placeholder = make_row();
        const Painted p = paint_row(list, *placeholder, 1);
        const QFontMetricsF metrics(make_font("微软雅黑", 26));
        // The font's line height is rounded up before the 10 pixels are added: 34.3 would give 35
        // + 10 = 45. The 10 match the inset of 5 above and 5 below that the link area test relies
        // on.
        QCOMPARE(p.height, int(std::ceil(metrics.ascent() + metrics.descent())) + 10);
        // Nothing drawn: odd row, no text, no line.
        QVERIFY(!has_pixel(p.image, p.image.rect(), [](QColor c) { return c != Qt::white; }));
        // A larger font makes a taller placeholder.
        list.set_font("微软雅黑", "", 40);
        // The same row is painted twice, so its height has to come from the list's current font
        // and not from the first measurement.
        QVERIFY(paint_row(list, *placeholder, 1).height > p.height);
    }

    void even_rows_have_the_background() {
        CMessageListUI list;
        // Here the top byte is the alpha value, so this is opaque green.
        list.set_back_color(0xFF00FF00);
        list.set_line_color(0);
        RowPtr row = make_row();
        const Painted even = paint_row(list, *row, 0);
        QCOMPARE(even.image.pixelColor(2, 2), QColor(0, 255, 0));
        QCOMPARE(even.image.pixelColor(2, even.height - 1), QColor(0, 255, 0));
        QCOMPARE(even.image.pixelColor(2, even.height), QColor(Qt::white));
        const Painted odd = paint_row(list, *row, 1);
        QCOMPARE(odd.image.pixelColor(2, 2), QColor(Qt::white));
    }

    void selected_row_shows_the_selection_picture() {
        CMessageListUI list;
        list.set_line_color(0);
        RowPtr row = make_notice("选中");
        row->set_selected(true);
        const Painted p = paint_row(list, *row, 1);
        // The picture is light blue with a darker frame.
        const QColor middle = p.image.pixelColor(250, p.height / 2);
        // White and grey have equal red and blue parts, so blue above red tells the picture from a
        // bare row without fixing its exact shade.
        QVERIFY2(middle.blue() > middle.red() && middle != QColor(Qt::white),
                 qPrintable(middle.name()));
        // Without a picture description nothing is drawn under it.
        list.set_selected_image("");
        // The row is still selected here; just the picture description is gone. The sample is
        // taken near the right edge, away from the start of the text.
        const Painted plain = paint_row(list, *row, 1);
        QCOMPARE(plain.image.pixelColor(490, plain.height / 2), QColor(Qt::white));
    }

    void separator_line_one_pixel_above_the_bottom() {
        CMessageListUI list;
        // Written without an alpha byte, in the order red, green, blue: this is blue.
        list.set_line_color(0x0000FF);
        RowPtr row = make_row();
        const Painted p = paint_row(list, *row, 1);
        // For a row of height h the line takes just pixel line h - 1. The neighbours h - 2 and h
        // have to be white, so a thicker or shifted line fails.
        QCOMPARE(p.image.pixelColor(100, p.height - 1), QColor(0, 0, 255));
        QCOMPARE(p.image.pixelColor(100, p.height - 2), QColor(Qt::white));
        QCOMPARE(p.image.pixelColor(100, p.height), QColor(Qt::white));
    }

    void blocked_publisher_shows_only_the_notice() {
        CMessageListUI list;
        list.set_line_color(0);
        RowPtr row = make_notice("普通信息", 42);
        // paint_row takes a pointer to this function, so it needs a named object that lives
        // through the paint.
        const std::function<bool(std::int32_t)> blocked = [](std::int32_t id) { return id == 42; };
        const Painted p = paint_row(list, *row, 1, &blocked);
        QVERIFY(row->row_text().find("此信息已屏蔽") != std::string::npos);
        QVERIFY(row->row_text().find("普通信息") == std::string::npos);
        // The replacement text is drawn in red, which the row text alone would not prove.
        QVERIFY(has_pixel(p.image, QRect(0, 0, 500, p.height), reddish));
        // Someone else's notice is shown.
        RowPtr other = make_notice("普通信息", 7);
        paint_row(list, *other, 1, &blocked);
        QVERIFY(other->row_text().find("普通信息") != std::string::npos);
    }

    void keywords_take_the_keyword_colour() {
        CMessageListUI list;
        list.set_line_color(0);
        // The telephone and the front part are hidden and the tail is black, so that no other part
        // of the row can bring in green pixels.
        list.set_show_tel(false);
        list.set_show_front(false);
        list.set_tail_color(0x000000);
        list.set_keyword_color(0x00C000);
        RowPtr row = make_notice("有货车");
        auto greenish = [](QColor c) { return c.green() > 120 && c.red() < 80 && c.blue() < 80; };
        // The control: without keywords the row must have no green, otherwise the second paint
        // would prove nothing.
        Painted p = paint_row(list, *row, 1);
        QVERIFY(!has_pixel(p.image, QRect(0, 0, 500, p.height), greenish));
        // The row is neither rebuilt nor refreshed, so the keywords have to be applied at each
        // paint.
        list.set_keywords({"货"});
        p = paint_row(list, *row, 1);
        QVERIFY(has_pixel(p.image, QRect(0, 0, 500, p.height), greenish));
    }

    void link_areas_and_targets_are_kept() {
        CMessageListUI list;
        RowPtr row = make_notice("带链接");
        // Two icons but one link: links are counted apart from icons, so link 0 belongs to the
        // second icon.
        row->record.Ico = R"([{"ico":2},{"ico":1,"link":"http://kemo.test/a"}])";
        const Painted p = paint_row(list, *row, 1);
        QCOMPARE(row->link_count(), 1);
        QCOMPARE(row->link_target(0), std::string("http://kemo.test/a"));
        const QRect area = row->link_area(0);
        QVERIFY(!area.isEmpty());
        QVERIFY(QRect(5, 5, 490, p.height - 10).contains(area));
        QCOMPARE(row->link_at(area.center()), 0);
        // The corner lies in the 5-pixel margin, outside the link; -1 stands for no link at that
        // point.
        QCOMPARE(row->link_at(QPoint(0, 0)), -1);
        // A placeholder has no links.
        RowPtr placeholder = make_row();
        paint_row(list, *placeholder, 1);
        QCOMPARE(placeholder->link_count(), 0);
    }

    void row_paints_from_the_extras_it_read_once() {
        CMessageListUI list;
        RowPtr row = make_notice("缓存的图标");
        // Set after the row was made: read at the first paint.
        row->record.Ico = R"([{"ico":2}])";
        paint_row(list, *row, 1);
        const std::string first = row->row_text();
        QVERIFY(first.find("<i service_logo.png 6 2>") != std::string::npos);
        // rfind with position 0 only tries the start of the text, so this says that the row does
        // not begin with that logo.
        QVERIFY(first.rfind("<i service_logo.png 6 3>", 0) == std::string::npos);

        // New Ext and Ico without refresh_extras: the row keeps what it read.
        row->record.Ico = R"([{"ico":4,"link":"http://kemo.test/b"}])";
        row->record.Ext = R"({"CreateCity":""})";  // local for the empty reference city
        paint_row(list, *row, 1);
        // The text is the same as before and there is still no link, although both fields have
        // changed: the paint did not read them again.
        QCOMPARE(row->row_text(), first);
        QCOMPARE(row->link_count(), 0);
        // Other fields are still read at every paint.
        row->record.Message = "已改的信息";
        paint_row(list, *row, 1);
        QVERIFY(row->row_text().find("已改的信息") != std::string::npos);
        QVERIFY(row->row_text().find("<i service_logo.png 6 2>") != std::string::npos);

        // After this call the next paint takes Ext and Ico from the record again, which the checks
        // below show through the new logo, icon and link.
        row->refresh_extras();
        paint_row(list, *row, 1);
        const std::string refreshed = row->row_text();
        QVERIFY(refreshed.rfind("<i service_logo.png 6 3>", 0) == 0);  // the local logo
        QVERIFY(refreshed.find("<a http://kemo.test/b><i service_logo.png 6 4></a>") !=
                std::string::npos);
        // The old icon is gone, so refreshing replaces the stored extras and does not add to them.
        QVERIFY(refreshed.find("<i service_logo.png 6 2>") == std::string::npos);
        QCOMPARE(row->link_count(), 1);
        QCOMPARE(row->link_target(0), std::string("http://kemo.test/b"));
    }

    void a_row_shows_at_most_eight_linked_icons() {
        CMessageListUI list;
        RowPtr row = make_notice("很多图标");
        std::string ico = "[";
        for (int i = 0; i < 40; ++i) {
            ico += "{\"ico\":" + std::to_string(i % 6) + ",\"link\":\"http://kemo.test/" +
                   std::to_string(i) + "\"},";
        }
        // The entries end in a comma, and the last one is overwritten to give valid JSON. This
        // needs at least one entry, or the opening bracket would be lost.
        ico.back() = ']';
        row->record.Ico = ico;
        paint_row(list, *row, 1);
        QCOMPARE(int(parse_markup(row->row_text()).links.size()), 8);
        QCOMPARE(row->link_count(), 8);
        // Link i points to address i, so target 7 at index 7 shows that the first eight links are
        // kept in their order.
        QCOMPARE(row->link_target(7), std::string("http://kemo.test/7"));
    }

    void long_rows_wrap_and_grow() {
        CMessageListUI list;
        RowPtr short_row = make_notice("短");
        // 180 letters without a space cannot be broken between words, so the row also has to wrap
        // inside a word.
        RowPtr long_row =
            make_notice(std::string(60 * 3, 'x') + " 很长的信息很长的信息很长的信息很长的信息");
        const int one = paint_row(list, *short_row, 1).height;
        const Painted p = paint_row(list, *long_row, 1);
        QVERIFY(p.height > one);
    }
};

KEMO_TEST_MAIN(RowPaintTest)
#include "row_paint_test.moc"
