#include "ui/framework/program_icon.h"

#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <array>

namespace kemo {
namespace {

// The drawings read when a size is first asked for, as PNG by name. An icon made of
// file names asks every image plug-in whether it knows each file (loading the GIF, ICO
// and JPEG plug-ins into every start), and one made of pictures reads all seven before
// the first window, though a desktop that takes the icon from the desktop entry never
// asks for one.
class ProgramIconEngine : public QIconEngine {
  public:
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        QPixmap picture = drawing(best_index(size));
        if (picture.isNull()) return picture;
        if (picture.size() != size && size.isValid()) {
            picture = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        if (mode != QIcon::Normal && qApp != nullptr) {
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            picture = QApplication::style()->generatedIconPixmap(mode, picture, &option);
        }
        return picture;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = kProgramIconSizes[std::size_t(best_index(size))];
        return QSize(side, side).boundedTo(size.isValid() ? size : QSize(side, side));
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int side : kProgramIconSizes) sizes.append(QSize(side, side));
        return sizes;
    }

    QIconEngine* clone() const override { return new ProgramIconEngine(*this); }
    QString key() const override { return QStringLiteral("kemo-program-icon"); }

  private:
    // The smallest drawing at least as large as `size`, else the largest.
    static int best_index(const QSize& size) {
        const int wanted = std::max(size.width(), size.height());
        for (std::size_t i = 0; i < kProgramIconSizes.size(); ++i) {
            if (kProgramIconSizes[i] >= wanted) return int(i);
        }
        return int(kProgramIconSizes.size()) - 1;
    }

    QPixmap drawing(int index) {
        QPixmap& picture = drawings_[std::size_t(index)];
        if (picture.isNull()) {
            QImageReader reader(QStringLiteral(":/skin/program_icon_%1.png")
                                    .arg(kProgramIconSizes[std::size_t(index)]),
                                "png");
            reader.setAutoDetectImageFormat(false);
            picture = QPixmap::fromImage(reader.read());
        }
        return picture;
    }

    std::array<QPixmap, kProgramIconSizes.size()> drawings_;
};

}  // namespace

QIcon program_icon() { return QIcon(new ProgramIconEngine); }

}  // namespace kemo
