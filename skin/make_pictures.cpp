// Draws the pictures of the built-in skin. Everything is computed from fixed shapes and
// colours, so two runs write identical files. Usage: kemo_make_pictures <output folder>.

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>
#include <cstdio>
#include <functional>

namespace {

using Draw = std::function<void(QPainter&, QRectF)>;

// The device pixel ratio the pictures are drawn for: 1, then 2 for the "@2x" files that
// screens at 150% and 200% use. Sizes and shapes below are in logical pixels.
int g_ratio = 1;

QImage canvas(int w, int h, QImage::Format format = QImage::Format_ARGB32) {
    QImage image(w * g_ratio, h * g_ratio, format);
    image.setDevicePixelRatio(g_ratio);
    return image;
}

QPolygonF star_polygon(QRectF r) {
    QPolygonF poly;
    const QPointF c = r.center();
    const double outer = r.width() / 2.0 - 0.5;
    const double inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const double radius = (i % 2 == 0) ? outer : inner;
        const double angle = -M_PI / 2.0 + i * M_PI / 5.0;
        poly << QPointF(c.x() + radius * std::cos(angle), c.y() + radius * std::sin(angle));
    }
    return poly;
}

// A horizontal strip of `parts` equal squares of `size` pixels, each drawn by `draw(i, ...)`.
QImage strip(int parts, int size, const std::function<void(int, QPainter&, QRectF)>& draw) {
    QImage image = canvas(parts * size, size);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < parts; ++i) draw(i, p, QRectF(i * size, 0, size, size));
    return image;
}

QImage single(int w, int h, const Draw& draw) {
    QImage image = canvas(w, h);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, QRectF(0, 0, w, h));
    return image;
}

// Six service badges: a disc of its own colour with a white mark. Part 3 (the local notice
// badge) is a house.
QImage service_logo() {
    static const QColor colours[6] = {QColor(0x2f, 0x80, 0xed), QColor(0x27, 0xae, 0x60),
                                      QColor(0xf2, 0x99, 0x4a), QColor(0xeb, 0x57, 0x57),
                                      QColor(0x9b, 0x51, 0xe0), QColor(0x56, 0xcc, 0xf2)};
    return strip(6, 20, [](int i, QPainter& p, QRectF r) {
        p.setPen(Qt::NoPen);
        p.setBrush(colours[i]);
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
        p.setBrush(Qt::white);
        const QRectF m = r.adjusted(6, 6, -6, -6);
        switch (i) {
            case 0:
                p.drawEllipse(m);
                break;
            case 1:
                p.drawRect(m);
                break;
            case 2: {
                QPolygonF tri;
                tri << QPointF(m.center().x(), m.top()) << m.bottomLeft() << m.bottomRight();
                p.drawPolygon(tri);
                break;
            }
            case 3: {
                QPolygonF house;
                house << QPointF(m.center().x(), m.top() - 1)
                      << QPointF(m.right() + 1, m.center().y())
                      << QPointF(m.right(), m.center().y()) << m.bottomRight() << m.bottomLeft()
                      << QPointF(m.left(), m.center().y()) << QPointF(m.left() - 1, m.center().y());
                p.drawPolygon(house);
                break;
            }
            case 4:
                p.drawPolygon(star_polygon(m.adjusted(-1, -1, 1, 1)));
                break;
            default: {
                QPolygonF diamond;
                diamond << QPointF(m.center().x(), m.top()) << QPointF(m.right(), m.center().y())
                        << QPointF(m.center().x(), m.bottom()) << QPointF(m.left(), m.center().y());
                p.drawPolygon(diamond);
            }
        }
    });
}

// Empty, full and half star: "{i star.png 3 1}" is a full star, part 2 a half one.
QImage stars() {
    return strip(3, 16, [](int i, QPainter& p, QRectF r) {
        const QPolygonF poly = star_polygon(r);
        p.setPen(QPen(QColor(0xe0, 0xa0, 0x00), 1));
        p.setBrush(Qt::NoBrush);
        if (i == 1) p.setBrush(QColor(0xff, 0xc8, 0x00));
        p.drawPolygon(poly);
        if (i == 2) {
            p.save();
            p.setClipRect(QRectF(r.left(), r.top(), r.width() / 2, r.height()));
            p.setBrush(QColor(0xff, 0xc8, 0x00));
            p.drawPolygon(poly);
            p.restore();
        }
    });
}

// The check box of the login window's mark-up captions, six parts of 21 x 16 pixels (an
// unchecked caption moves its text by those 21 pixels instead): checked, checked hot,
// checked disabled, unchecked, unchecked hot, unchecked disabled. A checked caption
// shows part 0.
QImage checkbox() {
    constexpr int kWidth = 21, kHeight = 16, kParts = 6;
    QImage image = canvas(kParts * kWidth, kHeight);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < kParts; ++i) {
        const bool checked = i < 3;
        const int state = i % 3;  // normal, hot, disabled
        const QRectF box(i * kWidth + 1.5, 1.5, 13, 13);
        const QColor frame = state == 1   ? QColor(0x2f, 0x80, 0xed)
                             : state == 2 ? QColor(0xb8, 0xb8, 0xb8)
                                          : QColor(0x70, 0x70, 0x70);
        p.setPen(QPen(frame, 1));
        p.setBrush(state == 2 ? QColor(0xf0, 0xf0, 0xf0) : QColor(Qt::white));
        p.drawRoundedRect(box, 2, 2);
        if (checked) {
            p.setPen(QPen(state == 2 ? QColor(0xa0, 0xa0, 0xa0) : QColor(0x1a, 0x5f, 0xc8), 2.2,
                          Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF() << QPointF(box.left() + 2.5, box.center().y())
                                       << QPointF(box.left() + 5.5, box.bottom() - 3)
                                       << QPointF(box.right() - 2.5, box.top() + 3));
        }
    }
    return image;
}

// Normal, hot, pressed and disabled states of a small list icon.
QImage allmsg_ico() {
    return strip(4, 16, [](int i, QPainter& p, QRectF r) {
        static const QColor tones[4] = {QColor(0x40, 0x40, 0x40), QColor(0x2f, 0x80, 0xed),
                                        QColor(0x1a, 0x50, 0xa0), QColor(0xb0, 0xb0, 0xb0)};
        p.setPen(Qt::NoPen);
        p.setBrush(tones[i]);
        for (int line = 0; line < 3; ++line) {
            p.drawRect(QRectF(r.left() + 2, r.top() + 3 + line * 4, 2, 2));
            p.drawRect(QRectF(r.left() + 6, r.top() + 3 + line * 4, 8, 2));
        }
    });
}

QImage stop_ico() {
    return strip(4, 16, [](int i, QPainter& p, QRectF r) {
        p.setPen(Qt::NoPen);
        p.setBrush(i == 3 ? QColor(0xb0, 0xb0, 0xb0) : QColor(0xd0 - i * 0x20, 0x30, 0x30));
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
        p.setBrush(Qt::white);
        p.drawRect(r.adjusted(5, 5, -5, -5));
    });
}

QImage encrypt_ico() {
    return strip(4, 16, [](int i, QPainter& p, QRectF r) {
        const QColor tone = i == 3 ? QColor(0xb0, 0xb0, 0xb0) : QColor(0x30, 0x70 + i * 0x20, 0x30);
        p.setPen(QPen(tone, 2));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(r.left() + 4, r.top() + 1, 8, 10), 0, 180 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(tone);
        p.drawRoundedRect(QRectF(r.left() + 2, r.top() + 7, 12, 8), 1, 1);
    });
}

// The selected-row picture: a light blue fill with a darker frame, stretched by its corners.
QImage tree_select() {
    QImage image(8, 8, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, 8);
    g.setColorAt(0, QColor(0xdc, 0xeb, 0xfc));
    g.setColorAt(1, QColor(0xc1, 0xdb, 0xfc));
    p.fillRect(image.rect(), g);
    p.setPen(QColor(0x7d, 0xa2, 0xce));
    p.drawRect(0, 0, 7, 7);
    return image;
}

QImage background() {
    return single(64, 64, [](QPainter& p, QRectF r) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(0x1f, 0x5f, 0xa8));
        g.setColorAt(1, QColor(0x3a, 0x8e, 0xe6));
        p.fillRect(r, g);
    });
}

// The logo of the notification popup's header (a 30-pixel band): drawn on a 48-pixel grid
// and shown at 24 pixels.
QImage logo() {
    return single(24, 24, [](QPainter& p, QRectF) {
        p.scale(0.5, 0.5);
        const QRectF r(0, 0, 48, 48);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1f, 0x5f, 0xa8));
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 10, 10);
        // A lorry: box, cab and two wheels.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 16, 20, 14));
        p.drawRect(QRectF(29, 21, 10, 9));
        p.setBrush(QColor(0xf2, 0x99, 0x4a));
        p.drawEllipse(QRectF(11, 29, 7, 7));
        p.drawEllipse(QRectF(30, 29, 7, 7));
    });
}

// The login window's face, stretched by its borders: a light body with a thin blue rule
// along the bottom (the window draws its blue title band itself).
QImage firstrun_banner() {
    return single(320, 240, [](QPainter& p, QRectF r) {
        QLinearGradient b(r.topLeft(), r.bottomLeft());
        b.setColorAt(0, QColor(0xf7, 0xfa, 0xfe));
        b.setColorAt(1, QColor(0xe6, 0xee, 0xf8));
        p.fillRect(r, b);
        p.fillRect(QRectF(r.left(), r.bottom() - 3, r.width(), 3), QColor(0x2f, 0x78, 0xd6));
    });
}

// The program icon: a white lorry on a blue rounded square. The shapes are laid on the
// 16-pixel grid (one unit is one pixel of the smallest icon) with edges on whole units, so
// the 16-pixel icon is crisp; larger sizes add the cab window and the wheel hubs.
QImage program_icon(int size) {
    return single(size, size, [size](QPainter& p, QRectF r) {
        const double u = size / 16.0;
        auto box = [u](double x, double y, double w, double h) {
            return QRectF(x * u, y * u, w * u, h * u);
        };
        QLinearGradient face(r.topLeft(), r.bottomLeft());
        face.setColorAt(0, QColor(0x2f, 0x80, 0xed));
        face.setColorAt(1, QColor(0x1a, 0x4f, 0x9c));
        p.setPen(Qt::NoPen);
        p.setBrush(face);
        p.drawRoundedRect(r, 3.5 * u, 3.5 * u);

        p.setBrush(Qt::white);
        p.drawRect(box(1, 3, 8, 6));   // cargo box
        p.drawRect(box(1, 9, 14, 1));  // chassis
        QPolygonF cab;                 // cab with a sloping windscreen
        cab << QPointF(10 * u, 5 * u) << QPointF(12.5 * u, 5 * u) << QPointF(15 * u, 7.5 * u)
            << QPointF(15 * u, 9 * u) << QPointF(10 * u, 9 * u);
        p.drawPolygon(cab);
        if (size >= 32) {
            QPolygonF window;
            window << QPointF(11 * u, 5.8 * u) << QPointF(12.2 * u, 5.8 * u)
                   << QPointF(13.7 * u, 7.3 * u) << QPointF(11 * u, 7.3 * u);
            p.setBrush(QColor(0x1a, 0x4f, 0x9c));
            p.drawPolygon(window);
        }
        const QColor wheel(0xf2, 0x99, 0x4a);
        for (double x : {4.5, 12.5}) {  // three pixels wide on the 16-pixel icon
            p.setBrush(wheel);
            p.drawEllipse(QPointF(x * u, 11.5 * u), 1.5 * u, 1.5 * u);
            if (size >= 32) {
                p.setBrush(Qt::white);
                p.drawEllipse(QPointF(x * u, 11.5 * u), 0.55 * u, 0.55 * u);
            }
        }
    });
}

// Normal, hot, pressed and disabled faces of a push button, stretched by its corners.
QImage button() {
    return strip(4, 24, [](int i, QPainter& p, QRectF r) {
        static const QColor faces[4] = {QColor(0xf5, 0xf5, 0xf5), QColor(0xe3, 0xef, 0xfd),
                                        QColor(0xc8, 0xdc, 0xf5), QColor(0xe8, 0xe8, 0xe8)};
        p.setPen(QColor(0xa0, 0xa0, 0xa0));
        p.setBrush(faces[i]);
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(".")) return 1;

    auto save = [&out](const QString& name, const QImage& image) {
        const QString path = out.filePath(name);
        if (image.save(path)) return true;
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    };
    const std::pair<const char*, QImage> pictures[] = {
        {"service_logo.png", service_logo()},
        {"star.png", stars()},
        {"imagelist.checkbox.png", checkbox()},
        {"checkbox_box.png", checkbox().copy(3 * 21, 0, 21, 16)},
        {"allmsg_ico.png", allmsg_ico()},
        {"stop_ico.png", stop_ico()},
        {"encrypt_ico.png", encrypt_ico()},
        {"tree_select.bmp", tree_select()},
        {"bg0.png", background()},
        {"logo.png", logo()},
        {"mini_firstrunbanner.png", firstrun_banner()},
        {"button.png", button()},
    };
    for (const auto& [name, image] : pictures) {
        if (!save(QString::fromLatin1(name), image)) return 1;
    }
    // The small pictures again at twice the size ("name@2x.png"), drawn from the same
    // shapes; the stretched backgrounds need none.
    g_ratio = 2;
    const std::pair<const char*, QImage> sharp[] = {
        {"service_logo", service_logo()},
        {"star", stars()},
        {"imagelist.checkbox", checkbox()},
        {"checkbox_box", checkbox().copy(3 * 21 * 2, 0, 21 * 2, 16 * 2)},
        {"allmsg_ico", allmsg_ico()},
        {"stop_ico", stop_ico()},
        {"encrypt_ico", encrypt_ico()},
        {"logo", logo()},
        {"button", button()},
    };
    for (const auto& [name, image] : sharp) {
        if (!save(QString::fromLatin1(name) + QStringLiteral("@2x.png"), image)) return 1;
    }
    g_ratio = 1;
    // The sizes of src/ui/program_icon.h.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString path = out.filePath(QStringLiteral("program_icon_%1.png").arg(size));
        if (!program_icon(size).save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
