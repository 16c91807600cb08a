// The window framework: the application event and its dispatcher, and windows built from
// the skin's layout files with our own controls found by name.

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtTest>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "test_main.h"
#include "ui/framework/app_event.h"
#include "ui/framework/plain_tooltip.h"
#include "ui/framework/skin_loader.h"
#include "ui/framework/window_placement.h"
#include "ui/list/message_element.h"
#include "ui/list/message_list.h"
#include "ui/main/tab_item.h"
#include "ui/widgets/rich_button.h"
#include "ui/widgets/rich_label.h"
#include "ui/widgets/rich_text.h"

using namespace kemo;

namespace {

// Counts destructions of posted payloads.
struct Payload {
    // One counter serves every Payload in the process, so a test that compares it sets it to zero
    // first; other tests also destroy payloads and leave it raised.
    static inline std::atomic<int> destroyed{0};
    int value = 0;
    ~Payload() { ++destroyed; }
};

}  // namespace

// Qt Test calls the private slots as tests, and a slot whose name ends in _data only supplies rows
// to the slot of the same name without the suffix. A failed check returns from the function it
// stands in, so inside a handler lambda it leaves the lambda, not the test.
class FrameworkTest : public QObject {
    Q_OBJECT

  private slots:
    // The worker only queues events; the handlers run inside processEvents on the test's thread,
    // which is why they may fill the vector without a lock.
    void events_from_other_threads_reach_one_handler_per_code() {
        QObject window;
        AppEventDispatcher dispatcher(&window);
        std::vector<std::pair<int, std::intptr_t>> seen;
        dispatcher.on(1001, [&](AppEvent& e) { seen.emplace_back(e.code(), e.value()); });
        dispatcher.on(1004, [&](AppEvent& e) { seen.emplace_back(e.code(), e.value()); });
        std::thread worker([&] {
            post_app_event(&window, 1004, 250);
            post_app_event(&window, 9999, 1);  // nobody handles it
            post_app_event(&window, 1001, 7);
        });
        // Joining first makes sure all three events are already queued, so the empty vector below
        // shows that posting alone calls no handler.
        worker.join();
        QVERIFY(seen.empty());  // delivered on the window's thread only
        QCoreApplication::processEvents();
        // The order is that of posting, not of registration: 1004 was posted before 1001 although
        // its handler was added second. The 9999 between them leaves no trace.
        const std::vector<std::pair<int, std::intptr_t>> expected{{1004, 250}, {1001, 7}};
        QCOMPARE(seen, expected);
        QVERIFY(dispatcher.handles(1001));
        QVERIFY(!dispatcher.handles(9999));
    }

    // Follows ownership along each way an event can end: taken by a handler, dispatched with no
    // handler, posted to no window, and still queued when its window is deleted. The counter must
    // rise by exactly one for each of the last three.
    void posted_objects_are_handed_over_or_freed() {
        Payload::destroyed = 0;
        QObject window;
        AppEventDispatcher dispatcher(&window);
        std::unique_ptr<Payload> taken;
        auto a = std::make_unique<Payload>();
        a->value = 1;
        // Read before the move below, which leaves the pointer null. The handler compares it with
        // value(), which for a posted object carries its address.
        const auto address = reinterpret_cast<std::intptr_t>(a.get());
        dispatcher.on(1002, [&](AppEvent& e) {
            QCOMPARE(e.value(), address);
            // Taking the payload moves ownership out of the event; otherwise the object would be
            // destroyed along with it.
            taken = e.take_payload<Payload>();
        });
        post_app_event(&window, 1002, std::move(a));
        post_app_event(&window, 1003, std::make_unique<Payload>());  // unhandled: freed
        QCoreApplication::processEvents();
        QVERIFY(taken != nullptr);
        QCOMPARE(taken->value, 1);
        // Two objects were posted and one is gone: the one sent with 1003. The other is still held
        // by the test.
        QCOMPARE(Payload::destroyed.load(), 1);
        // Posting to a window that is gone frees the object too.
        post_app_event(nullptr, 1002, std::make_unique<Payload>());
        QCOMPARE(Payload::destroyed.load(), 2);
        {
            // No events are processed between the post and the delete, so the event is still
            // pending when its receiver dies. Qt discards the pending events of a destroyed
            // QObject, and the payload has to go with the event.
            auto* doomed = new QObject;
            post_app_event(doomed, 1002, std::make_unique<Payload>());
            delete doomed;
        }
        QCOMPARE(Payload::destroyed.load(), 3);
    }

    void late_events_wait_for_the_repaints_posted_before_they_are_taken() {
        // A page of rows arrives together with side content: the rows' repaint comes first,
        // then the late event, then events posted at the normal priority go first again.
        struct Painted : QWidget {
            // Must be set before the widget is shown, since paintEvent uses it unchecked.
            std::vector<std::string>* order;
            void paintEvent(QPaintEvent*) override { order->push_back("paint"); }
        };
        std::vector<std::string> order;
        Painted widget;
        widget.order = &order;
        widget.resize(50, 50);
        widget.show();
        // The first paints belong to showing the window. They are let through and cleared from the
        // record so that only the repaint requested by the rows handler is counted.
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QCoreApplication::processEvents();
        order.clear();
        AppEventDispatcher dispatcher(&widget);
        dispatcher.on(1, [&](AppEvent&) { order.push_back("late"); });
        dispatcher.on(2, [&](AppEvent&) {
            order.push_back("rows");
            // update() only schedules a paint, so the repaint is requested after the late event
            // was already queued, and must still overtake it.
            widget.update();
        });
        // Posted first on purpose: with equal priorities it would be handled first, and the record
        // would start with "late".
        post_app_event(&widget, 1, std::make_unique<Payload>(), AppEventPriority::kAfterRepaints);
        post_app_event(&widget, 2, std::make_unique<Payload>());
        QTRY_COMPARE(order.size(), std::size_t{3});
        // The extra parentheses keep the commas of the braced list from splitting the macro's
        // arguments.
        QCOMPARE(order, (std::vector<std::string>{"rows", "paint", "late"}));
    }

    void rows_travel_in_events() {
        // Compared as a difference, so rows alive before this test do not matter.
        const long before = CMessageElementUI::live_count();
        QObject window;
        AppEventDispatcher dispatcher(&window);
        RowPtr received;
        // The second template argument names the row's deleter, so that the result fits a RowPtr
        // and the row is given back through RowRelease.
        dispatcher.on(
            1001, [&](AppEvent& e) { received = e.take_payload<CMessageElementUI, RowRelease>(); });
        std::thread dispatch_thread([&] {
            RowPtr row = make_row();
            row->record.Message = "实时信息";
            post_app_event(&window, 1001, std::move(row));
            post_app_event(&window, 1000, make_row());  // not handled: released
        });
        dispatch_thread.join();
        QCoreApplication::processEvents();
        QVERIFY(received != nullptr);
        QCOMPARE(received->record.Message, std::string("实时信息"));
        // Two rows were made on the other thread; the unhandled one is already released and only
        // the received one remains.
        QCOMPARE(CMessageElementUI::live_count(), before + 1);
        received.reset();
        QCOMPARE(CMessageElementUI::live_count(), before);
    }

    void main_layouts_build_with_our_controls_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("lists");
        QTest::addColumn<QStringList>("labels");
        const QStringList main_labels{"txtcurcitynotify", "txtcurcitycounter", "txtsearchcounter",
                                      "txtsearchnotify",  "txtusername",       "MainTitle",
                                      "title_text",       "texturetip",        "txtdowninfo"};
        // The layout names are written with .xml, with no suffix and with .ui, and each form has
        // to load.
        QTest::newRow("main_frame.xml")
            << "main_frame.xml" << QStringList{"Master", "Search"} << main_labels;
        QTest::newRow("main_frame_SX")
            << "main_frame_SX" << QStringList{"Master", "Search"} << main_labels;
        QTest::newRow("main_frame_YZ.ui")
            << "main_frame_YZ.ui" << QStringList{"Master", "Search"} << main_labels;
        QTest::newRow("main_frame_HN.xml") << "main_frame_HN.xml" << QStringList{"Master"}
                                           << QStringList{"txtmsgcounter", "txtmsgnotify"};
    }
    void main_layouts_build_with_our_controls() {
        QFETCH(QString, layout);
        QFETCH(QStringList, lists);
        QFETCH(QStringList, labels);
        QString error;
        // The test owns the window, and the unique_ptr deletes it also when a failed check returns
        // early.
        std::unique_ptr<QWidget> window(load_layout(layout, nullptr, &error));
        QVERIFY2(window != nullptr, qPrintable(error));
        for (const QString& name : lists) {
            auto* list = find_control<CMessageListUI>(window.get(), name);
            QVERIFY2(list != nullptr, qPrintable(name));
            QCOMPARE(list->sep_height(), 1);
        }
        for (const QString& name : labels) {
            QVERIFY2(find_control<CRichLabel>(window.get(), name) != nullptr, qPrintable(name));
        }
        QVERIFY(find_control<QPushButton>(window.get(), "closebtn") != nullptr);
        QVERIFY(find_control<QPushButton>(window.get(), "encryptbtn") != nullptr);
        // A name of another type or a missing name finds nothing.
        QVERIFY(find_control<CMessageListUI>(window.get(), "closebtn") == nullptr);
        QVERIFY(find_control<QWidget>(window.get(), "nosuchcontrol") == nullptr);
        // The layout with a single list must not contain the second one under any widget type.
        if (lists.size() == 1) QVERIFY(find_control<QWidget>(window.get(), "Search") == nullptr);
    }

    void windows_fit_the_available_screen_area_data() {
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("minimum");
        // For the first row the spare space is 740 by 70, half of it on each side: x = 60 + 370 =
        // 430 and y = 30 + 35 = 65. Leaving out the area's own origin would put the window under
        // the panels.
        QTest::addColumn<QRect>("placed");
        // A panel on the left and one at the top: the area does not start at 0,0.
        QTest::newRow("fits, centred")
            << QSize(800, 800) << QRect(60, 30, 1540, 870) << QSize() << QRect(430, 65, 800, 800);
        // The height is cut from 1200 to 860, which leaves y at 0; the width fits, so x = (1600 -
        // 800) / 2 = 400.
        QTest::newRow("too tall") << QSize(800, 1200) << QRect(0, 0, 1600, 860) << QSize()
                                  << QRect(400, 0, 800, 860);
        QTest::newRow("too wide and tall")
            << QSize(2400, 1600) << QRect(0, 24, 1280, 776) << QSize() << QRect(0, 24, 1280, 776);
        // The layout needs more than the wanted size: centred at the size it will have.
        QTest::newRow("minimum wider than wanted")
            << QSize(800, 800) << QRect(0, 0, 1600, 1000) << QSize(1076, 600)
            << QRect(262, 100, 1076, 800);
        // A minimum below the wanted size changes nothing: 800 by 800 stays, at (1600 - 800) / 2 =
        // 400 and (1000 - 800) / 2 = 100.
        QTest::newRow("minimum within the wanted size")
            << QSize(800, 800) << QRect(0, 0, 1600, 1000) << QSize(500, 500)
            << QRect(400, 100, 800, 800);
        // Even the minimum is too wide: from the area's left edge, so that edge shows.
        QTest::newRow("minimum wider than the area")
            << QSize(800, 800) << QRect(40, 24, 1024, 744) << QSize(1076, 600)
            << QRect(40, 24, 1076, 744);
    }
    void windows_fit_the_available_screen_area() {
        QFETCH(QSize, wanted);
        QFETCH(QRect, available);
        QFETCH(QSize, minimum);
        QFETCH(QRect, placed);
        // A default QSize is invalid, with -1 for both sides; the rows use it for "no minimum",
        // passed on as 0 by 0. In the last row plain centring would give x = 40 + (1024 - 1076) /
        // 2 = 14, left of the area, so 40 is expected.
        QCOMPARE(fitted_geometry(wanted, available, minimum.isValid() ? minimum : QSize(0, 0)),
                 placed);
    }

    void a_window_is_centred_in_the_size_its_layout_gives_it() {
        // Wanted narrower than its contents need: the layout widens it as it is shown.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* contents = new QWidget(&window);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        contents->setMinimumSize(area.width() * 3 / 4, 50);
        layout->addWidget(contents);
        // Asks for a quarter of the area's width while the contents need three quarters. Centring
        // by the wanted width would leave the window too far to the right once the layout widens
        // it.
        place_on_screen(&window, QSize(area.width() / 4, area.height() / 2));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect placed = window.geometry();
        // At least, not exactly: the layout's margins add to the width of the contents.
        QVERIFY(placed.width() >= area.width() * 3 / 4);
        const int left = placed.left() - area.left();
        const int right = area.right() - placed.right();
        // An odd number of spare pixels cannot be halved: 201 would split into 100 and 101.
        QVERIFY2(std::abs(left - right) <= 1,
                 qPrintable(QStringLiteral("left %1, right %2").arg(left).arg(right)));
        QCOMPARE(placed.height(), area.height() / 2);
    }

    // Above 100% the small pictures come drawn at twice the size, same logical size; the
    // stretched backgrounds are drawn once.
    void pictures_for_screens_above_100_percent_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("star") << QStringLiteral("star.png") << 2.0;
        QTest::newRow("checkbox") << QStringLiteral("imagelist.checkbox.png") << 2.0;
        QTest::newRow("button") << QStringLiteral("button.png") << 2.0;
        QTest::newRow("background") << QStringLiteral("bg0.png") << 1.0;
    }
    void pictures_for_screens_above_100_percent() {
        QFETCH(QString, file);
        QFETCH(qreal, ratio);
        const QPixmap plain = resource_picture(file, 1.0);
        // A scale of 1.5 picks the double-size drawing, not one scaled by 1.5, so the ratio is 2.0
        // where such a drawing exists and 1.0 for the background.
        const QPixmap sharp = resource_picture(file, 1.5);
        QVERIFY(!plain.isNull());
        QCOMPARE(plain.devicePixelRatio(), 1.0);
        QCOMPARE(sharp.devicePixelRatio(), ratio);
        // Pixels divided by the ratio must give the plain size, or layouts would shift between
        // screens.
        QCOMPARE(sharp.deviceIndependentSize().toSize(), plain.size());
    }

    // Qt's Wayland plug-ins are "wayland" and "wayland-<shell integration>"; there, windows
    // that place themselves leave it to the compositor.
    void the_compositor_places_windows_on_wayland_only_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("compositor_places");
        QTest::newRow("wayland") << QStringLiteral("wayland") << true;
        QTest::newRow("wayland-egl") << QStringLiteral("wayland-egl") << true;
        QTest::newRow("xcb") << QStringLiteral("xcb") << false;
        QTest::newRow("offscreen") << QStringLiteral("offscreen") << false;
        QTest::newRow("minimal") << QStringLiteral("minimal") << false;
    }
    void the_compositor_places_windows_on_wayland_only() {
        QFETCH(QString, platform);
        QFETCH(bool, compositor_places);
        // The platform name is passed in, so both answers can be tested whatever platform the test
        // runs on.
        QCOMPARE(compositor_places_windows(platform), compositor_places);
    }

    void button_captions_may_carry_markup() {
        CRichButton plain;
        plain.setText(QStringLiteral("发布"));
        QVERIFY(!plain.is_rich());
        QCOMPARE(plain.plain_text(), QStringLiteral("发布"));
        // Narrower than the style's minimum: a row of short captions fits the screen.
        QVERIFY(plain.sizeHint().width() < 70);
        CRichButton rich;
        rich.setText(QStringLiteral("{i stop_ico.png 4 0}{/i} 停止滚动"));
        QVERIFY(rich.is_rich());
        // The space between the tag and the caption goes too, while text() returns the markup
        // unchanged.
        QCOMPARE(rich.plain_text(), QStringLiteral("停止滚动"));
        QCOMPARE(rich.text(), QStringLiteral("{i stop_ico.png 4 0}{/i} 停止滚动"));
        // The picture is drawn, not the tag: the stop sign's red shows.
        rich.resize(rich.sizeHint());
        // grab() renders the button without showing it; the size hint set before gives picture and
        // caption their room.
        const QImage image = rich.grab().toImage();
        int red = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The comparison adds 1 for a strongly red pixel and 0 for any other.
                red += c.red() > 150 && c.green() < 80 && c.blue() < 80;
            }
        }
        QVERIFY(red > 10);
    }

    // A tooltip guesses its format; texts from the network are shown as written, also
    // when they look like HTML (a link to a local file, a picture that never ends).
    void network_tooltips_show_their_text_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("link") << QStringLiteral("<a href=\"file:///etc/passwd\">x</a>");
        QTest::newRow("picture") << QStringLiteral("<img src=\"file:///dev/zero\">");
        QTest::newRow("entity") << QStringLiteral("A&amp;B <b>粗</b>");
        QTest::newRow("plain") << QStringLiteral("三证查询");
    }
    void network_tooltips_show_their_text() {
        QFETCH(QString, text);
        // A tab item titled by a page, as the tab strip makes it.
        COptionUIA item(text, true);
        auto* option = item.findChild<QPushButton*>(QStringLiteral("mainopt"));
        QVERIFY(option != nullptr);
        // Checks both the function and the tooltip the tab item really sets. Each must be
        // recognised as rich text, even for a plain title, because otherwise the escapes would be
        // shown literally.
        for (const QString& tip : {plain_tooltip(text), option->toolTip()}) {
            // Read the way a tooltip reads it.
            QVERIFY(Qt::mightBeRichText(tip));
            QTextDocument shown;
            shown.setHtml(tip);
            // Escaping has to survive one reading as HTML: the "&amp;" in the entity row must come
            // back as those five characters, not as a single "&".
            QCOMPARE(shown.toPlainText(), text);
            // Writing the document out again escapes "<" in its text, so a bare tag found here
            // would mean that a picture or link was really created.
            const QString html = shown.toHtml();
            QVERIFY(!html.contains(QLatin1String("<img")));
            QVERIFY(!html.contains(QLatin1String("<a ")));
        }
        // An empty text stays empty instead of being wrapped in markup, as Qt shows no tooltip for
        // an empty string.
        QCOMPARE(plain_tooltip(QString()), QString());
    }

    void missing_layout_is_an_error() {
        QString error;
        QVERIFY(load_layout("no_such_window.xml", nullptr, &error) == nullptr);
        QVERIFY(!error.isEmpty());
        // An .xml name is mapped to the .ui file in the compiled-in skin resources.
        QCOMPARE(layout_path("main_frame.xml"), QString(":/skin/main_frame.ui"));
    }

    void skin_pictures_are_present() {
        for (const char* name :
             {"service_logo.png", "tree_select.bmp", "star.png", "imagelist.checkbox.png",
              "allmsg_ico.png", "stop_ico.png", "encrypt_ico.png", "bg0.png",
              "mini_firstrunbanner.png", "logo.png"}) {
            // Loading as QImage also fails for a picture that is present but cannot be decoded;
            // the message names the picture.
            QVERIFY2(!QImage(QString(":/skin/") + name).isNull(), name);
        }
    }
};

// The .moc include after this is needed because the Q_OBJECT class is defined in a .cpp file, and
// the generated code has to see the whole class.
KEMO_TEST_MAIN(FrameworkTest)
#include "framework_test.moc"
