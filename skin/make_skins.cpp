// Writes the skin packages shipped with the program, "1.KemoSkin" to "4.KemoSkin": a
// ZIP archive each with "skin.config" and a 1920 x 1080 background drawn from gradients
// and shapes. Fixed shapes, fixed entry times and fixed compression give identical files
// at every build. Usage: kemo_make_skins <output folder>.

#include <zip.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

namespace {

// The ridges, star positions and diagonal lines follow these two values, but the clouds, the sun
// and the ridge heights are fixed pixel positions, so a new size means moving those too.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// 2016-01-01 00:00 local time, as a ZIP archive stores it.
constexpr std::time_t kEntryTime = 1451606400;

struct Skin {
    int number;
    // Both strings go into the JSON of config_of unescaped, so they must hold no double quote,
    // backslash or line break.
    const char* text;
    const char* desc;
    int leftalpha;
    int rightalpha;
    // Written to the config as an unsigned decimal: 0xFFF2F7FD becomes 4294113277, which a signed
    // 32-bit value could not hold.
    unsigned color;  // ARGB under the panels
    std::function<void(QPainter&, QRectF)> draw;
};

// A smooth ridge line across the picture: the sum of a few sine waves.
QPainterPath ridge(double base, double amplitude, double phase, double bottom) {
    QPainterPath path;
    path.moveTo(0, bottom);
    // 1920 is a multiple of 8, so the last point falls exactly on the right edge; another step
    // could leave a slanted gap there.
    for (int x = 0; x <= kWidth; x += 8) {
        const double t = x / double(kWidth);
        // The weights add up to 1, so y stays within base ± amplitude: base 800 with amplitude 70
        // keeps the ridge between 730 and 870.
        const double y = base + amplitude * (0.6 * std::sin(t * 6.1 + phase) +
                                             0.3 * std::sin(t * 13.7 + phase * 2.0) +
                                             0.1 * std::sin(t * 29.3 + phase * 3.0));
        path.lineTo(x, y);
    }
    // Closing through the bottom corners makes the brush fill everything below the ridge.
    path.lineTo(kWidth, bottom);
    path.closeSubpath();
    return path;
}

// The band at the top darkens, so the white title text reads on every picture.
void title_shade(QPainter& p, QRectF r) {
    QLinearGradient shade(0, 0, 0, 120);
    shade.setColorAt(0, QColor(0, 0, 0, 90));
    shade.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(r.left(), r.top(), r.width(), 120), shade);
}

void sky(QPainter& p, QRectF r) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0x1b, 0x5e, 0xb5));
    g.setColorAt(0.55, QColor(0x4a, 0x9b, 0xe8));
    g.setColorAt(1, QColor(0xb8, 0xdc, 0xfa));
    p.fillRect(r, g);
    // Without this the default pen would draw an outline round every puff.
    p.setPen(Qt::NoPen);
    const QPointF clouds[] = {{260, 420}, {720, 300}, {1180, 470}, {1580, 340}, {1820, 560}};
    for (int i = 0; i < 5; ++i) {
        for (int k = 0; k < 4; ++k) {
            // Four overlapping puffs make one cloud: the first has centres at x 160, 230, 300 and
            // 370, the odd ones 24 lower. The gradient's radius equals the ellipse's, so each puff
            // fades out fully at its rim.
            QRadialGradient puff(clouds[i] + QPointF(k * 70 - 100, (k % 2) * 24), 120);
            puff.setColorAt(0, QColor(255, 255, 255, 70));
            puff.setColorAt(1, QColor(255, 255, 255, 0));
            p.setBrush(puff);
            p.drawEllipse(clouds[i] + QPointF(k * 70 - 100, (k % 2) * 24), 120, 120);
        }
    }
    title_shade(p, r);
}

void forest(QPainter& p, QRectF r) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0x14, 0x5a, 0x4a));
    g.setColorAt(1, QColor(0x8f, 0xd3, 0xa8));
    p.fillRect(r, g);
    p.setPen(Qt::NoPen);
    const QColor layers[] = {QColor(0x2e, 0x8b, 0x6a, 120), QColor(0x1f, 0x6e, 0x52, 160),
                             QColor(0x13, 0x4f, 0x3c, 200)};
    // Back to front: base heights 560, 720 and 880 with amplitudes 90, 75 and 60, each nearer
    // layer lower, flatter and more opaque.
    for (int i = 0; i < 3; ++i) {
        p.setBrush(layers[i]);
        p.drawPath(ridge(560 + i * 160, 90 - i * 15, 0.7 + i * 1.9, kHeight));
    }
    title_shade(p, r);
}

void dusk(QPainter& p, QRectF r) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0x3b, 0x27, 0x6e));
    g.setColorAt(0.5, QColor(0xb5, 0x4b, 0x78));
    g.setColorAt(1, QColor(0xf6, 0xa6, 0x5a));
    p.fillRect(r, g);
    p.setPen(Qt::NoPen);
    QRadialGradient sun(QPointF(1400, 760), 260);
    sun.setColorAt(0, QColor(0xff, 0xe3, 0x9a, 230));
    sun.setColorAt(0.45, QColor(0xff, 0xc0, 0x70, 160));
    sun.setColorAt(1, QColor(0xff, 0xa0, 0x60, 0));
    p.setBrush(sun);
    p.drawEllipse(QPointF(1400, 760), 260, 260);
    p.setBrush(QColor(0x4a, 0x23, 0x52, 150));
    // Drawn after the sun, which spans y 500 to 1020, so the translucent hills tint its lower
    // part.
    p.drawPath(ridge(800, 70, 2.3, kHeight));
    p.setBrush(QColor(0x2c, 0x15, 0x3a, 200));
    p.drawPath(ridge(900, 55, 4.1, kHeight));
    title_shade(p, r);
}

void night(QPainter& p, QRectF r) {
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, QColor(0x1c, 0x24, 0x33));
    g.setColorAt(1, QColor(0x3d, 0x4f, 0x6b));
    p.fillRect(r, g);
    // Fine diagonal lines and small stars from a fixed sequence.
    p.setPen(QPen(QColor(255, 255, 255, 14), 2));
    // Starting a full height left of the picture lets the 45-degree lines cover the lower left
    // corner as well.
    for (int x = -kHeight; x < kWidth; x += 36)
        p.drawLine(QPointF(x, 0), QPointF(x + kHeight, kHeight));
    p.setPen(Qt::NoPen);
    // Unsigned arithmetic wraps by definition, which the generator relies on. Each star takes
    // three steps, so an added or reordered step moves all the stars after it.
    unsigned state = 20160101u;
    for (int i = 0; i < 180; ++i) {
        state = state * 1103515245u + 12345u;
        // The shift drops the lowest bits, which repeat after very few steps in a generator of
        // this kind.
        const double x = (state >> 8) % kWidth;
        state = state * 1103515245u + 12345u;
        const double y = (state >> 8) % kHeight;
        state = state * 1103515245u + 12345u;
        const double radius = 1.0 + (state >> 8) % 3;
        // Opacity runs from 60 to 179 and comes from the same state as the radius, which is 1, 2
        // or 3.
        p.setBrush(QColor(255, 255, 255, 60 + int((state >> 4) % 120)));
        p.drawEllipse(QPointF(x, y), radius, radius);
    }
    title_shade(p, r);
}

QByteArray png_of(const Skin& skin) {
    // The pixels start uninitialised, so each draw function must first fill the whole rectangle
    // with opaque colour, as the four here do.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    {
        // The inner scope ends the painter before the image is saved.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        skin.draw(p, QRectF(0, 0, kWidth, kHeight));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

std::string config_of(const Skin& skin) {
    char text[1024];
    // Output beyond 1023 bytes would be cut off and leave broken JSON, so the texts must stay
    // short. The image name must match the entry that write_package adds.
    std::snprintf(text, sizeof text,
                  "{\n  \"image\": \"background.png\",\n  \"text\": \"%s\",\n"
                  "  \"url\": \"\",\n  \"desc\": \"%s\",\n  \"mainalpha\": 255,\n"
                  "  \"leftalpha\": %d,\n  \"rightalpha\": %d,\n  \"color\": %u\n}\n",
                  skin.text, skin.desc, skin.leftalpha, skin.rightalpha, skin.color);
    return text;
}

bool add(zip_t* archive, const char* name, const void* data, std::size_t size, zip_int32_t method) {
    // The final 0 leaves ownership of the data with the caller: libzip neither copies nor frees
    // it, so it must stay valid until the archive is closed.
    zip_source_t* source = zip_source_buffer(archive, data, size, 0);
    if (source == nullptr) return false;
    const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // Only a failed zip_file_add leaves the source to be freed here; after success it belongs
        // to the archive.
        zip_source_free(source);
        return false;
    }
    return zip_set_file_compression(archive, zip_uint64_t(index), method, 9) == 0 &&
           zip_file_set_mtime(archive, zip_uint64_t(index), kEntryTime, 0) == 0;
}

bool write_package(const QString& path, const Skin& skin) {
    // Both buffers are locals of this function because zip_close, at its end, is what reads them.
    const QByteArray picture = png_of(skin);
    const std::string config = config_of(skin);
    // ZIP_EXCL makes zip_open fail on an existing file, so an earlier package has to go first.
    QFile::remove(path);
    int error = 0;
    zip_t* archive = zip_open(path.toLocal8Bit().constData(), ZIP_CREATE | ZIP_EXCL, &error);
    if (archive == nullptr) return false;
    // The picture is compressed already: stored as it is.
    const bool ok = add(archive, "skin.config", config.data(), config.size(), ZIP_CM_DEFLATE) &&
                    add(archive, "background.png", picture.constData(), std::size_t(picture.size()),
                        ZIP_CM_STORE);
    if (!ok) {
        // Releases the archive without writing anything to disk.
        zip_discard(archive);
        return false;
    }
    // The entries are compressed and written only now, so a full disk, for example, shows up here.
    return zip_close(archive) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    // Qt picks its platform plug-in while the application object is constructed, so this must come
    // before it; "offscreen" needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "UTC");  // the entries' DOS times are local times
    tzset();
    QGuiApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // Creates the folder with any missing parents, and also succeeds if it already exists.
    if (!out.mkpath(".")) return 1;
    // Light panel colours under transparent panels keep the lists' and the tree's dark text
    // readable on every picture.
    const Skin skins[] = {
        {1, "晴空", "晴空：蓝天白云，清爽明亮", 225, 245, 0xFFF2F7FDu, sky},
        {2, "翠林", "翠林：层层青山，护眼绿色", 225, 245, 0xFFF1F8F3u, forest},
        {3, "暮光", "暮光：晚霞与远山，温暖柔和", 230, 245, 0xFFFBF4F2u, dusk},
        {4, "墨夜", "墨夜：深色星空，沉稳低调", 235, 248, 0xFFF3F5F8u, night},
    };
    for (const Skin& skin : skins) {
        const QString path = out.filePath(QStringLiteral("%1.KemoSkin").arg(skin.number));
        // The first failure ends the run with code 1; packages already written stay in the folder.
        if (!write_package(path, skin)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
