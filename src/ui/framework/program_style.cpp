/*
 * Reads the style sheet from the resources as UTF-8 and sets it on qApp, which must exist already.
 */
#include "ui/framework/program_style.h"

#include <QApplication>
#include <QFile>

namespace kemo {

bool apply_program_style() {
    QFile file(QStringLiteral(":/skin/kemo.qss"));
    if (qApp == nullptr || !file.open(QIODevice::ReadOnly)) return false;
    qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    return true;
}

}  // namespace kemo
