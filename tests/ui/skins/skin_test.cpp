// Skins on the main window: applying a package, the cross-fade step by step on timers the
// test fires, the tip, the same skin twice, packages that are broken or hostile, the
// windows that follow a change, the picker and the choice kept for the next start.
#include <zip.h>

#include <QBuffer>
#include <QDesktopServices>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "db/skin_choice.h"
#include "manual_timers.h"
#include "test_main.h"
#include "ui/framework/program_style.h"
#include "ui/framework/skin_loader.h"
#include "ui/main/main_frame.h"
#include "ui/popup/popup_dialog.h"
#include "ui/skins/skin_background.h"
#include "ui/skins/skin_follower.h"
#include "ui/skins/skin_install.h"
#include "ui/skins/skin_picker_dialog.h"
#include "ui/skins/skin_picture_loader.h"
#include "ui/widgets/plain_text.h"
#include "ui/widgets/rich_label.h"
#include "ui/widgets/rich_text.h"
#include "window_test_base.h"

namespace kemo {

using namespace test;

namespace {

namespace fs = std::filesystem;

// The content is a std::string used as bytes: it may be JSON text, PNG data or a run of zero
// bytes, and its size and not a terminator gives the length.
struct Entry {
    std::string name;
    std::string content;
};

// Builds a skin package from memory, replacing a file that is already there. The archive only
// borrows the buffers (last argument 0) and reads them in zip_close, so the entries must stay
// alive until that call; the reference parameter ensures it.
void write_zip(const fs::path& file, const std::vector<Entry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(file.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(archive != nullptr);
    for (const Entry& e : entries) {
        zip_source_t* source = zip_source_buffer(archive, e.content.data(), e.content.size(), 0);
        // Once added, the source belongs to the archive and must not be freed here.
        QVERIFY(zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_UTF_8) >= 0);
    }
    // Nothing is complete on disk before this call, so its result is what tells whether the
    // package was written.
    QCOMPARE(zip_close(archive), 0);
}

// Makes a valid one-colour picture in memory. Tests pick the size to be accepted or refused and
// cut the result short to get a damaged one.
std::string png(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A complete configuration with fixed transparencies. Both arguments are pasted into the JSON as
// they are, so they must not hold quotes or backslashes. The colour 4294967295 is 0xFFFFFFFF,
// opaque white.
std::string config(const char* desc, const char* image = "p.png") {
    return std::string(R"({"image":")") + image + R"(","text":"测试","url":"http://kemo.test/",)" +
           R"("desc":")" + desc + R"(","mainalpha":255,"leftalpha":200,"rightalpha":210,)" +
           R"("color":4294967295})";
}

// A package whose link has `text` and `url` (texts without quotes or backslashes).
std::string link_config(const QString& text, const QString& url) {
    return "{\"image\":\"p.png\",\"text\":\"" + text.toStdString() + "\",\"url\":\"" +
           url.toStdString() + "\",\"desc\":\"\"}";
}

// The background belongs to the control named "bg" inside a window. The result can be null, which
// the test with the popup uses to tell that a window does not follow the skin.
SkinBackground* background_of(QWidget* window) {
    return SkinBackground::of(find_control(window, QStringLiteral("bg")));
}

}  // namespace

// Records the addresses handed to the desktop.
class DesktopRecorder : public QObject {
    Q_OBJECT
  public slots:
    // Has to be a slot taking a QUrl: QDesktopServices calls it by its name, given as the string
    // "open".
    void open(const QUrl& url) { opened.append(url); }

  public:
    QList<QUrl> opened;
};

class SkinTest : public WindowTestBase {
    Q_OBJECT

    // A desk with the shipped skins installed and the main window's timers in `log_`.
    struct World {
        // The desk is owned here, while the frame is only watched. Each test deletes the frame
        // itself before the World goes out of scope, so the window is gone before the desk it
        // uses.
        std::unique_ptr<Desk> desk;
        QPointer<MainFrame> frame;
        fs::path folder;
    };

    // The order matters: the packages are installed and the timer factory replaced before the
    // login, because the main window created there is meant to use both.
    World open_world() {
        // The style sheet belongs to the application and outlives a test, so it is applied once
        // and kept for the following ones.
        if (qApp->styleSheet().isEmpty()) apply_program_style();  // the program's look
        World world;
        world.desk = std::make_unique<Desk>(sotp_port(), probe_port());
        world.folder = skin_folder(world.desk->context().data_folder);
        install_shipped_skins(world.folder);
        log_ = std::make_shared<TimerLog>();
        auto log = log_;
        // The lambda holds its own reference to the log and not to the test object, so timers made
        // later still write to the log of this world after log_ has been replaced.
        world.desk->context().make_timers = [log] { return std::make_unique<ManualTimers>(log); };
        world.frame = log_in(*world.desk, "demo");
        return world;
    }

    // Fires the cross-fade to its end; the (picture, opacity) drawn at each tick.
    std::vector<std::pair<QString, int>> run_fade(MainFrame* frame) {
        std::vector<std::pair<QString, int>> steps;
        SkinBackground* background = background_of(frame);
        // Stops when the fade timer is no longer running. The limit of ten ticks keeps a fade that
        // never ends from hanging the test; it would then show as a list that is too long.
        for (int tick = 0; tick < 10 && fire(*log_, MainFrame::kSkinFadeTimer); ++tick) {
            steps.emplace_back(background->picture(), background->opacity());
        }
        return steps;
    }

    // Timers started by the current world's windows, keyed by their number. open_world() puts in a
    // new log, so no running timer carries over from an earlier test.
    std::shared_ptr<TimerLog> log_;

  private slots:
    void shipped_packages_are_installed_once() {
        QTemporaryDir dir;
        const fs::path folder = fs::path(dir.path().toStdString()) / "Skin";
        // The result counts the packages written by this call: four into a new folder, none when
        // all are present.
        QCOMPARE(install_shipped_skins(folder), 4);
        for (int n = 1; n <= 4; ++n) QVERIFY(read_skin_package(folder, n).has_value());
        // A package the user replaced stays.
        write_zip(folder / "2.KemoSkin",
                  {{"skin.config", config("mine")}, {"p.png", png(8, 8, Qt::red)}});
        QCOMPARE(install_shipped_skins(folder), 0);
        // The description is the proof that the file was left alone; a reinstalled package would
        // carry the shipped text again.
        QCOMPARE(read_skin_package(folder, 2)->config.desc, std::string("mine"));
    }

    void apply_shows_the_skin_and_fades_in_four_steps() {
        World w = open_world();
        QVERIFY(w.frame != nullptr);
        MainFrame* frame = w.frame;
        // No skin has been chosen yet: the number is -1 and the built-in picture bg0.png is shown.
        QCOMPARE(frame->skin_number(), -1);
        QCOMPARE(background_of(frame)->picture(), QStringLiteral("bg0.png"));
        QVERIFY(frame->apply_skin(2));
        // The number and the values in the context change at once, before the first tick; only the
        // drawn picture lags behind until the fade has run.
        QCOMPARE(frame->skin_number(), 2);
        QCOMPARE(w.desk->context().skin.number, 2);
        QCOMPARE(w.desk->context().skin.background_image, QStringLiteral("bk2.png"));
        QVERIFY(!skin_picture(QStringLiteral("bk2.png")).isNull());
        QCOMPARE(log_->running[MainFrame::kSkinFadeTimer], 50);
        QCOMPARE(frame->skin_fade(), -255);
        // The panels take the package's transparencies; the link its text.
        QCOMPARE(frame->control("leftpanel")->palette().color(QPalette::Window).alpha(), 225);
        QCOMPARE(frame->control("rightpanel")->palette().color(QPalette::Window).alpha(), 245);
        auto* link = find_control<CRichLabel>(frame->control("bg"), "skinlink");
        QVERIFY(link != nullptr && link->isVisible());
        QVERIFY(link->text().contains(QStringLiteral("翠林")));
        // The opacity moves by 50 a tick: the old picture falls from 255 to 205 and 155, then the
        // new one takes over and climbs through 205 to 255. The picture thus changes at the third
        // tick, and the fourth ends the fade.
        const std::vector<std::pair<QString, int>> expected = {
            {"bg0.png", 205}, {"bg0.png", 155}, {"bk2.png", 205}, {"bk2.png", 255}};
        QCOMPARE(run_fade(frame), expected);
        QVERIFY(!log_->running.count(MainFrame::kSkinFadeTimer));
        QCOMPARE(frame->background_image(), QStringLiteral("bk2.png"));

        // The tip: below the skin button, right-aligned with it, hidden by timer 203.
        auto* tip = find_control<CRichLabel>(frame->control("bg"), "texturetip");
        QWidget* button = frame->control("skinbtn");
        QVERIFY(tip != nullptr && tip->isVisible());
        QVERIFY(tip->text().contains(QStringLiteral("翠林")));
        QCOMPARE(find_control<CRichLabel>(frame->control("bg"), "tiptext")->text(), tip->text());
        // The button and the tip have different parents, so the button's bottom right corner is
        // converted to the coordinates of the tip's parent before they are compared.
        const QPoint corner =
            button->mapTo(tip->parentWidget(), QPoint(button->width(), button->height()));
        // QRect::right() is left + width - 1, the last pixel inside, hence the + 1 to get the
        // edge.
        QCOMPARE(tip->geometry().right() + 1, corner.x());
        QCOMPARE(tip->y(), corner.y() + 10);
        QCOMPARE(log_->running[MainFrame::kSkinTipTimer], 15000);
        QVERIFY(fire(*log_, MainFrame::kSkinTipTimer));
        QVERIFY(tip->isHidden());
        QVERIFY(!log_->running.count(MainFrame::kSkinTipTimer));
        delete frame;
    }

    void the_same_skin_twice_does_nothing() {
        World w = open_world();
        MainFrame* frame = w.frame;
        QVERIFY(frame->apply_skin(1));
        // The fade and the tip of the first call are run to their end, so a timer found after the
        // second call could only come from that call.
        run_fade(frame);
        QVERIFY(fire(*log_, MainFrame::kSkinTipTimer));
        QPointer<QWidget> about = w.desk->context().navigator.open_about(frame);
        QCOMPARE(background_of(about)->picture(), QStringLiteral("bk1.png"));
        // A picture name that no skin uses. Had the second call notified the open windows, the
        // about window would have gone back to bk1.png.
        background_of(about)->set_picture(QStringLiteral("marker.png"));
        QVERIFY(!frame->apply_skin(1));
        QVERIFY(!log_->running.count(MainFrame::kSkinFadeTimer));
        QVERIFY(!log_->running.count(MainFrame::kSkinTipTimer));
        QCOMPARE(background_of(about)->picture(), QStringLiteral("marker.png"));  // no notice
        about->close();
        delete frame;
    }

    // The skin's link opens its target with the desktop's browser, a web address only; its
    // caption is shown as written.
    void the_skin_link_opens_web_addresses_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("http") << "http://kemo.test/skin?a=1" << true;
        QTest::newRow("https") << "https://kemo.test/skin" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("own scheme") << "kemo-test:open" << false;
        // Braces delimit the mark-up's own commands. The address is not a web address, so the
        // label must end up with no link at all, including the one written inside it.
        QTest::newRow("brace") << "x}{a file:///etc/passwd}" << false;
    }
    // Runs once for each row of the data function above, each time with a new desk and main
    // window.
    void the_skin_link_opens_web_addresses() {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        World w = open_world();
        QVERIFY(w.frame != nullptr);
        const QString caption = QStringLiteral("{b}翠林<a href=x>");  // no quote: plain JSON
        write_zip(w.folder / "21.KemoSkin",
                  {{"skin.config", link_config(caption, url)}, {"p.png", png(16, 16, Qt::green)}});
        QVERIFY(w.frame->apply_skin(21));
        auto* link = find_control<CRichLabel>(w.frame->control("bg"), "skinlink");
        QVERIFY(link != nullptr && link->isVisible());
        // The link areas exist only after the label has been laid out, and the click position
        // below is taken from them.
        QVERIFY(wait_until([&] { return link->width() > 0; }));
        // Turning the label's mark-up back into plain text must give the caption unchanged, so its
        // {b} and <a href=x> are shown as characters and do not act as formatting.
        QCOMPARE(markup_to_plain_text(link->text()), caption);
        DesktopRecorder desktop;
        // The schemes that must not open are recorded too; otherwise a wrongly opened file address
        // would go to the real desktop and the test would not notice.
        for (const char* scheme : {"http", "https", "file", "kemo-test"}) {
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &desktop, "open");
        }
        const std::vector<RichTextLink> links = link->links();
        QCOMPARE(links.size(), std::size_t(opens ? 1 : 0));
        // Where the link is, or the caption's middle when it is none.
        const QPoint at = opens ? links.front().rect.center() : link->rect().center();
        QTest::mouseClick(link, Qt::LeftButton, {}, at);
        // The handlers point to a local object, so they are removed before it is destroyed.
        for (const char* scheme : {"http", "https", "file", "kemo-test"}) {
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        }
        QCOMPARE(desktop.opened, opens ? QList<QUrl>{QUrl(url)} : QList<QUrl>{});
        delete w.frame;
    }

    void broken_and_hostile_packages_leave_the_skin_unchanged() {
        World w = open_world();
        MainFrame* frame = w.frame;
        // A shipped skin is applied first, so "unchanged" means skin 3 and cannot be confused with
        // the starting state. Its fade and tip are finished, which leaves no timer running before
        // the loop.
        QVERIFY(frame->apply_skin(3));
        run_fade(frame);
        fire(*log_, MainFrame::kSkinTipTimer);
        // 40 << 20 is 41,943,040 bytes. Zeros compress to very little, so the package on disk
        // stays small while its entry is large when unpacked.
        const std::string zeros(40u << 20, '\0');  // inflates past the entry limit
        std::string noise = png(16, 16, Qt::blue);
        // Half of a valid PNG: it still begins like a picture, so the failure comes from decoding
        // and not from recognising the format.
        noise.resize(noise.size() / 2);
        struct Case {
            int number;
            std::vector<Entry> entries;
        };
        const std::vector<Case> cases = {
            {11, {{"p.png", png(16, 16, Qt::red)}}},  // no skin.config
            {12, {{"skin.config", "{\"image\": "}, {"p.png", png(16, 16, Qt::red)}}},  // bad JSON
            {13, {{"skin.config", config("x")}, {"p.png", "not a picture"}}},  // bad picture
            {14, {{"skin.config", config("x")}, {"p.png", noise}}},            // cut picture
            {15, {{"skin.config", config("x")}, {"p.png", zeros}}},            // ZIP bomb
            {16,
             {{"skin.config", config("x")},
              {"p.png", png(16, 16, Qt::red)},
              {"../escape.png", "x"}}},  // ".." path
            {17, {{"skin.config", config("x", "../p.png")}, {"p.png", png(8, 8, Qt::red)}}},
            {18, {{"skin.config", config("x")}, {"p.png", png(5000, 4, Qt::red)}}},  // too wide
        };
        for (const Case& c : cases) {
            write_zip(w.folder / skin_package_name(c.number), c.entries);
        }
        fs::create_directories(w.folder / skin_package_name(19));  // a folder, not a file
        const SkinValues before = w.desk->context().skin;
        const QRgb left = frame->control("leftpanel")->palette().color(QPalette::Window).rgba();
        // 19 is the folder made above and 99 has nothing on disk, so a missing package is covered
        // as well.
        for (int number : {11, 12, 13, 14, 15, 16, 17, 18, 19, 99}) {
            QVERIFY2(!frame->apply_skin(number), qPrintable(QString::number(number)));
            QCOMPARE(frame->skin_number(), 3);
            QCOMPARE(frame->background_image(), QStringLiteral("bk3.png"));
            QCOMPARE(w.desk->context().skin.number, before.number);
            QCOMPARE(w.desk->context().skin.background_image, before.background_image);
            // A refused skin starts neither the fade nor the tip.
            QVERIFY(log_->running.empty());
            // The failed attempt must not leave a picture registered under the name the skin would
            // have used.
            QVERIFY(skin_picture(skin_picture_name(number)).isNull());
            QCOMPARE(frame->control("leftpanel")->palette().color(QPalette::Window).rgba(), left);
            // Loading the image directly has to fail too, without the checks that apply_skin may
            // have made first.
            QVERIFY(!load_skin_image(frame, number, w.folder));
        }
        delete frame;
    }

    void a_skin_without_description_shows_no_tip() {
        World w = open_world();
        MainFrame* frame = w.frame;
        write_zip(w.folder / skin_package_name(21),
                  {{"skin.config", config("")}, {"p.png", png(64, 36, QColor(0x30, 0x60, 0x90))}});
        QVERIFY(frame->apply_skin(21));
        QVERIFY(frame->control("texturetip")->isHidden());
        // An empty description suppresses only the tip; the skin itself is applied and its fade
        // runs, as the next check shows.
        QVERIFY(!log_->running.count(MainFrame::kSkinTipTimer));
        QVERIFY(log_->running.count(MainFrame::kSkinFadeTimer));
        delete frame;
    }

    void every_open_window_follows_a_skin_change() {
        World w = open_world();
        MainFrame* frame = w.frame;
        Navigator& navigator = w.desk->context().navigator;
        QPointer<QWidget> favourites = navigator.open_favorites(frame);
        QPointer<QWidget> search = navigator.open_search(frame, 1);
        // The city picker is opened on the search window and not on the frame, so a window one
        // level further down has to follow the change as well.
        QPointer<QWidget> picker = navigator.open_city_picker(search, [](const QString&) {});
        QPointer<QWidget> popup(
            static_cast<QWidget*>(navigator.open_notice_popup(frame, "通知", "内容")));
        for (QWidget* window : {favourites.data(), search.data(), picker.data()}) {
            QVERIFY(window != nullptr);
            QCOMPARE(background_of(window)->picture(), QStringLiteral("bg0.png"));
            QCOMPARE(background_of(window)->veil(), SkinFollower::kDialogVeil);
        }
        // The dialogs are checked right after this call with no timer fired: they switch at once,
        // while the main window still has its fade to go through.
        QVERIFY(frame->apply_skin(4));
        for (QWidget* window : {favourites.data(), search.data(), picker.data()}) {
            QCOMPARE(background_of(window)->picture(), QStringLiteral("bk4.png"));
            QCOMPARE(background_of(window)->colour(), QRgb(0xFFF3F5F8u));
        }
        // The popup keeps its own face; a window opened later shows the skin at once.
        QVERIFY(popup == nullptr || background_of(popup) == nullptr);
        QPointer<QWidget> about = navigator.open_about(frame);
        QCOMPARE(background_of(about)->picture(), QStringLiteral("bk4.png"));
        // The dialog paints the skin's picture under its veil.
        QTest::qWait(20);
        const QImage shot = about->grab().toImage();
        // Samples a point near the lower left corner, where plain white would mean that the
        // picture was not painted.
        QVERIFY(shot.pixelColor(2, shot.height() - 3) != QColor(Qt::white));
        // Closes in the reverse order of opening, so the city picker goes before the search window
        // it was opened on. The guarded pointers give null for a window that is already gone.
        for (QWidget* window : {about.data(), picker.data(), search.data(), favourites.data()}) {
            if (window != nullptr) window->close();
        }
        if (popup != nullptr) popup->close();
        delete frame;
    }

    void the_picker_applies_and_keeps_the_choice() {
        World w = open_world();
        MainFrame* frame = w.frame;
        frame->click(QStringLiteral("skinbtn"));
        auto* picker = qobject_cast<SkinPickerDialog*>(
            w.desk->context().navigator.open_window(QStringLiteral("skinpicker"), frame));
        QVERIFY(picker != nullptr);
        QCOMPARE(int(picker->choices().size()), 5);  // the built-in skin and four packages
        // No choice has been stored yet, so the built-in skin, first in the list, is the one
        // marked.
        QVERIFY(picker->choices().front()->isChecked());
        QPointer<SkinPickerDialog> guard = picker;
        auto* choice = find_control<QToolButton>(picker, QStringLiteral("skinopt3"));
        QVERIFY(choice != nullptr);
        QCOMPARE(choice->text(), QStringLiteral("暮光"));
        QVERIFY(!choice->icon().isNull());
        choice->click();
        // Clicking a choice also closes and deletes the picker; the guard is needed because the
        // plain pointer is invalid from then on.
        QTRY_VERIFY(guard == nullptr);
        QCOMPARE(frame->skin_number(), 3);
        QCOMPARE(SkinChoice(w.desk->db).stored(), 3);
        delete frame;

        // The next start comes up with the stored skin.
        w.desk->reconnect(sotp_port(), probe_port());
        // The same desk, and so the same database, is used again after the first window was
        // deleted. Skin 3 can only come from the stored choice, since nothing here applies it.
        QPointer<MainFrame> again = log_in(*w.desk, "demo");
        QVERIFY(again != nullptr);
        QCOMPARE(again->skin_number(), 3);
        QCOMPARE(w.desk->context().skin.background_image, QStringLiteral("bk3.png"));
        delete again;
    }

    void a_resized_background_is_scaled_again_once_its_size_settles() {
        // Red and green vary across the tile but blue is 200 in every pixel, so one sample of blue
        // tells whether the picture covers a point, however it was scaled.
        QImage tile(16, 16, QImage::Format_RGB32);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) tile.setPixel(x, y, qRgb(x * 16, y * 16, 200));
        register_skin_picture(QStringLiteral("settle_test.png"), QPixmap::fromImage(tile));
        QWidget panel;
        panel.resize(200, 100);
        SkinBackground* background = SkinBackground::attach(&panel);
        background->set_picture(QStringLiteral("settle_test.png"));
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // The scaled picture is measured in device pixels, so expected sizes are multiplied by the
        // screen's ratio.
        const qreal ratio = panel.devicePixelRatioF();
        QTRY_COMPARE(background->scaled_size(), QSize(200, 100) * ratio);

        // While the size changes the picture made before is stretched over the new size, even
        // when the control keeps painting; once the size stays, it is scaled to it.
        panel.resize(300, 150);
        // repaint() paints at once, without returning to the event loop, so the check that follows
        // sees the control before a pause can have run out.
        panel.repaint();
        QCOMPARE(background->scaled_size(), QSize(200, 100) * ratio);
        const QImage stretched = panel.grab().toImage();
        QCOMPARE(QColor(stretched.pixel(295, 145)).blue(), 200);  // the picture reaches the corner
        for (int i = 0; i < 8; ++i) {
            // Each wait is a third of the pause and eight of them last more than two and a half
            // pauses. If a repaint at an unchanged size restarted the pause, it would never run
            // out and the size check below would fail.
            panel.repaint();
            QTest::qWait(SkinBackground::kRescalePause / 3);
        }
        QCOMPARE(background->scaled_size(), QSize(300, 150) * ratio);
    }

    void main_window_under_each_shipped_skin() {
        // Kept as build artefacts: main_skin<n>.png.
        World w = open_world();
        MainFrame* frame = w.frame;
        frame->showNormal();
        frame->resize(1280, 800);
        std::vector<QRgb> title_band;
        // Number 0 stands for the starting state: nothing is applied, so the fade helper finds no
        // running timer and returns at once.
        for (int number : {0, 1, 2, 3, 4}) {
            if (number > 0) QVERIFY(frame->apply_skin(number));
            run_fade(frame);
            // Firing the tip timer hides the tip, which would otherwise lie over part of the saved
            // picture.
            fire(*log_, MainFrame::kSkinTipTimer);
            QTest::qWait(30);
            const QImage shot = frame->grab().toImage();
            QVERIFY(shot.save(QStringLiteral(KEMO_ARTEFACT_DIR "/main_skin%1.png").arg(number)));
            // The title band shows the skin's picture: another colour for every skin.
            const QRgb band = shot.pixel(shot.width() / 2, 4);
            QVERIFY2(std::find(title_band.begin(), title_band.end(), band) == title_band.end(),
                     qPrintable(QString::number(number)));
            title_band.push_back(band);
        }
        delete frame;
    }
};

}  // namespace kemo

KEMO_TEST_MAIN(kemo::SkinTest)
#include "skin_test.moc"
