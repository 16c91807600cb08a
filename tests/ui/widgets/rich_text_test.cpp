// The rich-text renderer drawn to images: colours of runs, links and their areas, picture
// parts, fonts, breaks, pen moves, selection and word breaking.

#include "ui/widgets/rich_text.h"

#include <QFontDatabase>
#include <QPainter>
#include <QtTest>
#include <cmath>

#include "info/markup_writer.h"
#include "test_main.h"
#include "ui/widgets/rich_label.h"

using namespace kemo;

namespace {

// What one draw() call leaves behind: the painted pixels, the height returned by draw_rich_text()
// and the link areas it filled in.
struct Drawn {
    QImage image;
    int height = 0;
    std::vector<RichTextLink> links;
};

// Paints `markup` on a white image 200 pixels high. Text, link and hover colours are far apart, so
// tests can tell them by counting pixels. `hovered` is the index of the link under the pointer,
// and -1 means none.
Drawn draw(const std::string& markup, int width = 400, int hovered = -1, bool word_break = true) {
    RichTextOptions options;
    options.default_font = make_font("微软雅黑", 16);
    options.link_color = QColor(0, 0, 255);
    options.link_hover_color = QColor(255, 0, 255);
    options.word_break = word_break;
    Drawn out;
    out.image = QImage(width, 200, QImage::Format_RGB32);
    // A new QImage has undefined contents. Without the white fill the counts of ink and the
    // comparison of whole images would depend on leftover memory.
    out.image.fill(Qt::white);
    QPainter painter(&out.image);
    // The 8 at the end of the call is the limit on reported links, which
    // link_slots_are_limited_by_the_caller() relies on.
    out.height =
        draw_rich_text(&painter, markup, QRect(0, 0, width, 200), options, hovered, &out.links, 8);
    return out;
}

// Pixels of `image` within `area` that satisfy `test`.
int count(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test) {
    int n = 0;
    // Clipping keeps pixelColor() inside the image. QRect's bottom() and right() are the last row
    // and column of the area, hence `<=` in the loops; an empty intersection runs neither loop and
    // gives 0.
    const QRect box = area.intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) n += test(image.pixelColor(x, y)) ? 1 : 0;
    }
    return n;
}

// Every channel must be less than 40 away. For red (255, 0, 0) on white this accepts (255, 39, 39)
// but not (255, 40, 40), so only pixels covered to about 85 % count and the pale, smoothed edges
// of glyphs do not.
bool near(QColor c, QColor want) {
    return std::abs(c.red() - want.red()) < 40 && std::abs(c.green() - want.green()) < 40 &&
           std::abs(c.blue() - want.blue()) < 40;
}

// Leftmost column with ink.
int first_ink_column(const QImage& image) {
    // Columns are the outer loop, so the first hit is the leftmost one whatever its row. An image
    // that is all white gives -1.
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(x, y) != Qt::white) return x;
        }
    }
    return -1;
}

}  // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in `_data` is no test itself:
// it fills the table for the slot of the same name, which then runs once per row.
class RichTextTest : public QObject {
    Q_OBJECT

  private slots:
    void colours_of_runs_data() {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("brace") << "{c #FF0000}红色文字{/c}" << QColor(255, 0, 0);
        QTest::newRow("angle") << "<c #00A000>绿色文字</c>" << QColor(0, 160, 0);
        QTest::newRow("without #") << "{c 0000FF}蓝色{/c}" << QColor(0, 0, 255);
        // Both runs enclose the same character, so a single blue pixel would not fail this row,
        // but the lack of red ones would.
        QTest::newRow("nested, inner wins")
            << "{c #0000FF}{c #FF0000}红{/c}{/c}" << QColor(255, 0, 0);
        QTest::newRow("mixed brackets") << "{c #FF0000}红</c>" << QColor(255, 0, 0);
    }
    void colours_of_runs() {
        QFETCH(QString, markup);
        QFETCH(QColor, colour);
        const Drawn d = draw(markup.toStdString());
        QVERIFY(d.height > 0);
        QVERIFY(count(d.image, d.image.rect(), [&](QColor c) { return near(c, colour); }) > 10);
        // Blending a row's colour with white only makes it lighter, so a near-black pixel can only
        // come from text that kept the default colour.
        QCOMPARE(count(d.image, d.image.rect(), [](QColor c) { return near(c, Qt::black); }), 0);
    }

    void plain_text_takes_the_text_colour_and_closes_restore_it() {
        const Drawn d = draw("{c #FF0000}红{/c}黑");
        QVERIFY(count(d.image, d.image.rect(),
                      [](QColor c) { return near(c, QColor(255, 0, 0)); }) > 5);
        QVERIFY(count(d.image, d.image.rect(), [](QColor c) { return near(c, Qt::black); }) > 5);
    }

    void links_report_areas_and_targets() {
        // The plain text before and between the links is what makes the checks on position
        // meaningful: the first area cannot start at 0, and the two cannot touch.
        const Drawn d = draw("前面{a http://kemo.test/one}链接一{/a}中间{a two}二{/a}");
        QCOMPARE(d.links.size(), std::size_t(2));
        QCOMPARE(d.links[0].target, std::string("http://kemo.test/one"));
        QCOMPARE(d.links[1].target, std::string("two"));
        QVERIFY(d.links[0].rect.left() > 0);
        QVERIFY(d.links[0].rect.right() < d.links[1].rect.left());
        // The link text is in the link colour, inside its area.
        auto blue = [](QColor c) { return near(c, QColor(0, 0, 255)); };
        QVERIFY(count(d.image, d.links[0].rect, blue) > 10);
        // The rectangle is as wide as the link's left edge, so it covers columns 0 to left - 1 and
        // stops just before the link.
        QCOMPARE(count(d.image, QRect(0, 0, d.links[0].rect.left(), 200), blue), 0);
        // Under the pointer it takes the hover colour.
        const Drawn hovered = draw("前面{a http://kemo.test/one}链接一{/a}", 400, 0);
        QVERIFY(count(hovered.image, hovered.links[0].rect,
                      [](QColor c) { return near(c, QColor(255, 0, 255)); }) > 10);
    }

    void link_slots_are_limited_by_the_caller() {
        std::string markup;
        // Twelve links, t0 to t11, against the limit of 8 in draw(): t0 to t7 are reported in
        // reading order and the rest are dropped.
        for (int i = 0; i < 12; ++i) markup += "{a t" + std::to_string(i) + "}x{/a} ";
        const Drawn d = draw(markup);
        QCOMPARE(d.links.size(), std::size_t(8));
        QCOMPARE(d.links[7].target, std::string("t7"));
    }

    void link_broken_over_lines_has_an_area_per_line() {
        // 21 characters of 16 pixels need about 336 pixels, and a line of 120 holds 7 of them, so
        // the link runs over several lines. Asking for at least two areas leaves room for
        // differences between fonts.
        const Drawn d = draw("{a t}很长的链接文字很长的链接文字很长的链接文字{/a}", 120);
        QVERIFY(d.links.size() >= 2);
        for (const RichTextLink& link : d.links) QCOMPARE(link.target, std::string("t"));
        QVERIFY(d.links[1].rect.top() > d.links[0].rect.top());
    }

    void picture_parts_data() {
        QTest::addColumn<int>("part");
        QTest::addColumn<int>("shown");
        QTest::newRow("part 0") << 0 << 0;
        QTest::newRow("part 2") << 2 << 2;
        // With 3 parts the valid indexes are 0 to 2.
        QTest::newRow("out of range shows part 0") << 5 << 0;
        QTest::newRow("negative shows part 0") << -1 << 0;
    }
    void picture_parts() {
        QFETCH(int, part);
        QFETCH(int, shown);
        // The tag gives the file, the number of parts and the index of the part, for instance {i
        // star.png 3 2}.
        const Drawn d = draw("{i star.png 3 " + std::to_string(part) + "}");
        const QImage expected = skin_picture_part("star.png", 3, shown).toImage();
        // A null picture has width and height 0, and the two size checks below would hold for it
        // without proving anything.
        QVERIFY(!expected.isNull());
        // The parts lie side by side, so each has a third of the width of the whole picture.
        QCOMPARE(expected.width() * 3, skin_picture("star.png").width());
        QCOMPARE(d.height, expected.height());
        // The drawn picture equals the chosen part over white.
        QImage over(expected.size(), QImage::Format_RGB32);
        // The same ground as in draw(), so transparent pixels of the picture blend to the same
        // values in both images.
        over.fill(Qt::white);
        // The painter is a temporary and ends with this statement, so `over` is complete before it
        // is compared.
        QPainter(&over).drawImage(0, 0, expected);
        QCOMPARE(d.image.copy(0, 0, expected.width(), expected.height()), over);
    }

    void service_logo_has_six_parts() {
        const QPixmap strip = skin_picture("service_logo.png");
        QVERIFY(!strip.isNull());
        QCOMPARE(strip.width() % 6, 0);
        // Two neighbouring parts must differ, or a cut that ignored the index would go unnoticed.
        QVERIFY(skin_picture_part("service_logo.png", 6, 3).toImage() !=
                skin_picture_part("service_logo.png", 6, 2).toImage());
        QVERIFY(skin_picture("no_such.png").isNull());
        // A missing picture takes no room.
        QCOMPARE(draw("{i no_such.png 2 1}").height, 0);
    }

    void fonts_by_face_size_and_style() {
        const int small = draw("{f 微软雅黑 12}字{/f}").height;
        const int large = draw("{f 微软雅黑 40}字{/f}").height;
        // 40 / 12 is about 3.3; asking for more than twice leaves room for rounding and for the
        // metrics of the face.
        QVERIFY(large > small * 2);
        // Measures through the layout alone, without painting. The limit of 1000 pixels is wide
        // enough to keep the eight letters on one line.
        const auto width_of = [](const std::string& markup) {
            RichTextOptions options;
            options.default_font = make_font("微软雅黑", 16);
            const RichTextLayout layout(parse_markup(markup), options, 1000);
            return layout.natural_width();
        };
        QVERIFY(width_of("{f 宋体 20}abcdefgh{/f}") > width_of("{f 宋体 10}abcdefgh{/f}"));
        // Bold draws heavier strokes (a face without a bold cut is emboldened).
        const auto ink = [](const std::string& markup) {
            const Drawn d = draw(markup);
            // Dark pixels only, so the count follows the thickness of the strokes rather than
            // their pale edges.
            return count(d.image, d.image.rect(), [](QColor c) { return c.lightness() < 128; });
        };
        QVERIFY(ink("{f 宋体 20 bold}货车信息{/f}") > ink("{f 宋体 20}货车信息{/f}"));
        QVERIFY(ink("{b}货车信息{/b}") > ink("货车信息"));
        // {f n} takes the font table; a missing entry falls back to the default font.
        RichTextOptions options;
        options.default_font = make_font("微软雅黑", 12);
        options.font_table = {make_font("微软雅黑", 30)};
        // The table has the single entry 0, at 30 pixels. Index 5 is beyond it and gets the
        // default font of 12, so the first layout must be the taller one.
        QVERIFY(RichTextLayout(parse_markup("{f 0}字{/f}"), options, 400).height() >
                RichTextLayout(parse_markup("{f 5}字{/f}"), options, 400).height());
    }

    void faces_with_blanks_are_used_whole() {
        // A Chinese family whose name has blanks, other than the fallback face
        // (fonts-wqy-microhei brings both).
        const QString mono = QStringLiteral("WenQuanYi Micro Hei Mono");
        // If the fallback were this very face, a lookup that failed would give the same result as
        // one that worked, so the test is skipped then too.
        if (!QFontDatabase::hasFamily(mono) || resolve_font_family("没有这个字体") == mono) {
            QSKIP("WenQuanYi Micro Hei Mono is not installed");
        }
        QCOMPARE(resolve_font_family(mono), mono);
        QCOMPARE(make_font(mono, 30).family(), mono);
        std::string markup;
        // The tag is built by the markup writer, so this also checks that the parser reads back a
        // name with blanks as the writer puts it.
        append_font_open(markup, '{', mono.toStdString(), 30, "");
        markup += "iiiiWWWW{/f}";
        RichTextOptions options;
        options.default_font = make_font("微软雅黑", 12);
        const RichTextLayout layout(parse_markup(markup), options, 1000);
        const QFontMetricsF metrics(make_font(mono, 30));
        // The layout reports whole pixels while the metrics are fractional; rounding up is what
        // both sides must agree on.
        QCOMPARE(layout.natural_width(), int(std::ceil(metrics.horizontalAdvance("iiiiWWWW"))));
        QCOMPARE(layout.height(), int(std::ceil(metrics.ascent() + metrics.descent())));
        // Monospaced: the narrow and the wide letters take the same room, which they do
        // not in the face the first word alone would give (the fallback).
        QCOMPARE(metrics.horizontalAdvance("iiii"), metrics.horizontalAdvance("WWWW"));
        const QFontMetricsF first_word(make_font("WenQuanYi", 30));
        QVERIFY(first_word.horizontalAdvance("iiii") != first_word.horizontalAdvance("WWWW"));
    }

    void missing_faces_fall_back_to_a_chinese_face() {
        const QString family = resolve_font_family("没有这个字体");
        QVERIFY(QFontDatabase::hasFamily(family));
        QVERIFY(QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese));
        // Only the family is replaced; the requested size must survive the fallback.
        QCOMPARE(make_font("没有这个字体", 20).pixelSize(), 20);
        // Chinese text draws as glyphs, not as empty boxes: two different characters differ.
        QVERIFY(draw("{c #000000}货{/c}").image != draw("{c #000000}车{/c}").image);
    }

    void breaks_paragraphs_and_line_height() {
        const int one = draw("一行").height;
        QCOMPARE(draw("一行{n}两行").height, 2 * one);
        // The empty line between the two breaks takes the full height of a line.
        QCOMPARE(draw("一行{n}{n}三行").height, 3 * one);
        // The closing tag ends the line, and the opening one at the very start adds no empty line
        // above: two lines, not three.
        QCOMPARE(draw("{p}段落{/p}下一段").height, 2 * one);
        QCOMPARE(draw("{y 50}高行").height, 50);
        QCOMPARE(draw("").height, 0);
    }

    void pen_moves_to_the_right() {
        const int plain = first_ink_column(draw("字").image);
        const int moved = first_ink_column(draw("{x 60}字").image);
        // first_ink_column() gives -1 for a blank image, which must not serve as the starting
        // point of the comparison below.
        QVERIFY(plain >= 0);
        // {x 60} should shift the ink by 60 pixels; 5 either way are allowed, so with plain ink at
        // column 1 anything from 56 to 66 passes.
        QVERIFY(moved >= plain + 55 && moved <= plain + 65);
    }

    void selection_background_and_underline() {
        const Drawn selected = draw("{s}选中{/s}");
        QVERIFY(count(selected.image, selected.image.rect(),
                      [](QColor c) { return near(c, QColor(0xba, 0xd6, 0xfb)); }) > 50);
        // Underlined text has more ink: the line under the glyphs.
        const Drawn u = draw("{u}字字字字{/u}");
        const Drawn n = draw("字字字字");
        QVERIFY(count(u.image, u.image.rect(), [](QColor c) { return c != Qt::white; }) >
                count(n.image, n.image.rect(), [](QColor c) { return c != Qt::white; }));
    }

    void word_breaking_follows_the_flag() {
        const std::string text = "很长的中文信息很长的中文信息很长的中文信息很长的中文信息";
        // 28 characters of 16 pixels take about 448 pixels. At 150 a line holds 9, which gives 4
        // lines; the check asks for 3 or more. Without word breaking the same text stays on one
        // line.
        const Drawn wrapped = draw(text, 150, -1, true);
        const Drawn single = draw(text, 150, -1, false);
        QVERIFY(wrapped.height >= 3 * single.height);
        // Latin words move to the next line whole.
        RichTextOptions options;
        options.default_font = make_font("微软雅黑", 16);
        const RichTextLayout words(parse_markup("alpha beta gamma delta"), options, 70);
        const RichTextLayout one_word(parse_markup("alpha"), options, 70);
        QVERIFY(words.height() >= 2 * one_word.height());
        // The width is that of the wrapped lines. Together with the height it shows that the text
        // was broken and that no line runs past the limit.
        QVERIFY(words.natural_width() <= 70);
    }

    void raw_text_is_drawn_as_is() {
        const Drawn raw = draw("{r}{c #FF0000}{/r}");
        QCOMPARE(
            count(raw.image, raw.image.rect(), [](QColor c) { return near(c, QColor(255, 0, 0)); }),
            0);
        // If the inner tag were obeyed there would be nothing to draw and the check for red would
        // pass on a blank image. Black pixels prove that the tag appeared as text.
        QVERIFY(count(raw.image, raw.image.rect(), [](QColor c) { return near(c, Qt::black); }) >
                10);
    }

    void label_reports_clicked_links() {
        CRichLabel label;
        label.resize(300, 40);
        label.set_text("看{a http://kemo.test/x}这里{/a}");
        // The areas are asked for before the label is shown or painted, so they must follow from
        // its text and size alone.
        const std::vector<RichTextLink> links = label.links();
        QCOMPARE(links.size(), std::size_t(1));
        // The spy records only signals sent after it is connected, so it has to exist before the
        // click.
        QSignalSpy spy(&label, &CRichLabel::link_clicked);
        QTest::mouseClick(&label, Qt::LeftButton, Qt::NoModifier, links[0].rect.center());
        QCOMPARE(spy.count(), 1);
        // The target is the second argument of the signal, hence index 1.
        QCOMPARE(spy.at(0).at(1).toString(), QString("http://kemo.test/x"));
        // The corner is outside the link, so the count must stay at 1.
        QTest::mouseClick(&label, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        QCOMPARE(spy.count(), 1);
        // text() returns the markup with its tags, not the visible characters.
        QCOMPARE(label.text(), QString("看{a http://kemo.test/x}这里{/a}"));
        QVERIFY(label.sizeHint().width() > 0);
    }

    void aligned_labels_put_links_where_they_are_drawn_data() {
        QTest::addColumn<int>("alignment");
        QTest::newRow("left") << int(Qt::AlignLeft);
        QTest::newRow("centre") << int(Qt::AlignCenter);
        QTest::newRow("right") << int(Qt::AlignRight);
    }
    void aligned_labels_put_links_where_they_are_drawn() {
        QFETCH(int, alignment);
        CRichLabel label;
        label.resize(300, 40);  // taller than its line: the text sits in the middle
        label.set_alignment(Qt::Alignment(alignment));
        label.set_text("{a http://kemo.test/x}这里{/a}");
        const std::vector<RichTextLink> links = label.links();
        QCOMPARE(links.size(), std::size_t(1));
        const QRect area = links[0].rect;
        // Half of the height of 40, with one pixel allowed for rounding. It holds for all three
        // rows, also those whose alignment has no vertical part.
        QVERIFY(qAbs(area.center().y() - 20) <= 1);
        if (alignment == Qt::AlignLeft) QCOMPARE(area.left(), 0);
        if (alignment == Qt::AlignCenter) QVERIFY(qAbs(area.center().x() - 150) <= 1);
        // right() is the last column inside the area, so in a label 300 wide it is 299.
        if (alignment == Qt::AlignRight) QVERIFY(qAbs(area.right() - 299) <= 1);
        // Every drawn pixel is inside the link's area.
        const QImage image = label.grab().toImage();
        // The text sits in the middle of the height, so the corner pixel shows the bare
        // background.
        const QColor background = image.pixelColor(0, 0);
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y) == background) continue;
                ++drawn;
                // The area is widened by a pixel on each side for smoothed edges that spill over
                // it.
                QVERIFY2(area.adjusted(-1, -1, 1, 1).contains(x, y),
                         qPrintable(QString("%1,%2").arg(x).arg(y)));
            }
        }
        // A label that painted nothing would pass the loop above; this rules it out.
        QVERIFY(drawn > 20);
        // A click in the middle of the drawn link reaches it.
        QSignalSpy spy(&label, &CRichLabel::link_clicked);
        QTest::mouseClick(&label, Qt::LeftButton, Qt::NoModifier, area.center());
        QCOMPARE(spy.count(), 1);
    }
};

// The class is declared in a .cpp file, so the moc output included below is needed to define what
// Q_OBJECT declares.
KEMO_TEST_MAIN(RichTextTest)
#include "rich_text_test.moc"
