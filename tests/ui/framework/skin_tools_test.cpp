// What the build-time tools make: the bundled arrival sound is a sound file a player
// accepts, the program icon is there at every size and shows the lorry, and both tools
// write the same bytes on every run.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdint>
#include <cstdlib>

#include "test_main.h"
#include "ui/framework/arrival_sound.h"
#include "ui/framework/program_icon.h"

namespace {

// Each byte goes through uint8_t first, because a QByteArray holds char, which may be signed: 0x80
// would otherwise widen to 0xFFFFFF80 and spoil the upper bits. The bytes 10 00 00 00 (hex) read
// as 16. The caller makes sure that at + 3 is inside the array.
std::uint32_t le32(const QByteArray& b, qsizetype at) {
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 |
           std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}
std::uint16_t le16(const QByteArray& b, qsizetype at) {
    return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

// Runs `tool` with a new folder; the files it wrote, by name.
std::map<QString, QByteArray> run_tool(const QString& tool) {
    // The folder is deleted when this function returns, so the files are read into memory and
    // handed back by value.
    QTemporaryDir dir;
    std::map<QString, QByteArray> files;
    QProcess process;
    // As the build runs them: under sanitizer builds, reports from inside Qt's painting
    // threads (not instrumented) are not the tools' faults.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // insert replaces a value inherited from the test's own run, and for the child process only.
    environment.insert(QStringLiteral("TSAN_OPTIONS"), QStringLiteral("report_bugs=0"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    process.setProcessEnvironment(environment);
    process.start(tool, {dir.path()});
    // A tool that doesn't start, crashes, runs past 60 seconds or exits non-zero yields an empty
    // map, so callers must tell "empty" from "equal".
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return files;
    }
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly)) files[name] = file.readAll();
    }
    return files;
}

// The bool from `test` counts as 0 or 1, so the sum is the number of matching pixels.
int count_pixels(const QImage& image, const std::function<bool(QColor)>& test) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) n += test(image.pixelColor(x, y));
    }
    return n;
}

}  // namespace

class SkinToolsTest : public QObject {
    Q_OBJECT

  private slots:
    void the_bundled_sound_is_a_short_pcm_wave_file() {
        const QByteArray wav = kemo::ArrivalSound::bundled_wav();
        // The checks below read at fixed offsets in a 44-byte header: 12 bytes of RIFF head, 24 of
        // format chunk, 8 of data chunk head. This guard keeps those reads inside the array.
        QVERIFY(wav.size() > 44);
        QCOMPARE(wav.left(4), QByteArray("RIFF"));
        // The RIFF size leaves out the tag and the size field itself, 4 bytes each.
        QCOMPARE(le32(wav, 4), std::uint32_t(wav.size() - 8));
        QCOMPARE(wav.mid(8, 4), QByteArray("WAVE"));
        QCOMPARE(wav.mid(12, 4), QByteArray("fmt "));
        QCOMPARE(le32(wav, 16), 16u);
        QCOMPARE(le16(wav, 20), 1);  // PCM
        const int channels = le16(wav, 22);
        const std::uint32_t rate = le32(wav, 24);
        const int bits = le16(wav, 34);
        QVERIFY(channels == 1 || channels == 2);
        QVERIFY(rate >= 8000 && rate <= 48000);
        QCOMPARE(bits, 16);
        QCOMPARE(le16(wav, 32), channels * 2);          // bytes per frame
        QCOMPARE(le32(wav, 28), rate * channels * 2u);  // bytes per second
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        const std::uint32_t data = le32(wav, 40);
        // The samples must run to the end of the file, with no further chunk after them.
        QCOMPARE(qsizetype(data), wav.size() - 44);
        // At 22050 Hz in mono, for example, 4410 bytes are 4410 / 44100 = 0.1 seconds, the
        // shortest length accepted.
        const double seconds = double(data) / (rate * channels * 2);
        QVERIFY2(seconds >= 0.1 && seconds <= 1.0, qPrintable(QString::number(seconds)));

        // Audible, not clipped, and no click at either end.
        int peak = 0;
        // Samples of both channels are counted in stereo. Widening to int before abs matters, as
        // 32768 doesn't fit a qint16.
        const int samples = int(data / 2);
        for (int i = 0; i < samples; ++i)
            peak = std::max(peak, std::abs(int(qint16(le16(wav, 44 + 2 * i)))));
        // In whole numbers the peak must lie between 8192 and 31127.
        QVERIFY2(peak > 32767 / 4 && peak < 32767 * 95 / 100, qPrintable(QString::number(peak)));
        // The limit is about 1% of full scale; a sound starting or stopping further from zero is
        // heard as a click.
        QVERIFY(std::abs(int(qint16(le16(wav, 44)))) < 330);
        QVERIFY(std::abs(int(qint16(le16(wav, wav.size() - 2)))) < 330);
    }

    void the_tools_write_the_same_bytes_every_time() {
        for (const char* tool : {KEMO_MAKE_SOUNDS, KEMO_MAKE_PICTURES}) {
            const auto first = run_tool(QString::fromLocal8Bit(tool));
            const auto second = run_tool(QString::fromLocal8Bit(tool));
            // Two failed runs both give empty maps, which would compare equal.
            QVERIFY2(!first.empty(), tool);
            QVERIFY(first == second);
        }
        // The build put exactly those bytes into the program.
        const auto sounds = run_tool(QString::fromLocal8Bit(KEMO_MAKE_SOUNDS));
        QCOMPARE(sounds.at(QStringLiteral("notify.wav")), kemo::ArrivalSound::bundled_wav());
        const auto pictures = run_tool(QString::fromLocal8Bit(KEMO_MAKE_PICTURES));
        for (int size : kemo::kProgramIconSizes) {
            const QString name = QStringLiteral("program_icon_%1.png").arg(size);
            QFile built(QStringLiteral(":/skin/") + name);
            QVERIFY2(built.open(QIODevice::ReadOnly), qPrintable(name));
            // The resource and the tool's file share one name, so a single string finds both.
            QCOMPARE(built.readAll(), pictures.at(name));
        }
    }

    void the_program_icon_shows_a_lorry_at_every_size() {
        const QIcon icon = kemo::program_icon();
        QVERIFY(!icon.isNull());
        const QList<QSize> sizes = icon.availableSizes();
        for (int size : kemo::kProgramIconSizes) {
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
            // QIcon may return a pixmap smaller than the one asked for, hence the size check that
            // follows.
            const QImage image = icon.pixmap(QSize(size, size)).toImage();
            QCOMPARE(image.size(), QSize(size, size));
            // Rounded corners; a blue face; a white lorry on it; orange wheels.
            QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
            QCOMPARE(image.pixelColor(size / 2, 1).alpha(), 255);
            // The white and blue limits scale with the picture. For a side of 16 the area is 256:
            // white needs 52 to 127 pixels and blue at least 86. Orange needs just two, whatever
            // the size.
            const int area = size * size;
            const int white = count_pixels(image, [](QColor c) {
                return c.alpha() == 255 && c.red() > 240 && c.green() > 240 && c.blue() > 240;
            });
            const int blue = count_pixels(
                image, [](QColor c) { return c.alpha() == 255 && c.blue() > 140 && c.red() < 80; });
            const int orange = count_pixels(image, [](QColor c) {
                return c.red() > 200 && c.green() > 110 && c.green() < 190 && c.blue() < 120;
            });
            QVERIFY2(white > area / 5 && white < area / 2, qPrintable(QString::number(white)));
            QVERIFY2(blue > area / 3, qPrintable(QString::number(blue)));
            QVERIFY2(orange >= 2, qPrintable(QString::number(orange)));
        }
    }
};

KEMO_TEST_MAIN(SkinToolsTest)
#include "skin_tools_test.moc"
