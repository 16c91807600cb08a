/*
 * Gives widget tests their rows, measurements, paints, signal filters and a count of child
 * processes. Nothing is kept between calls: rows are made fresh, and the process count is read
 * anew from /proc each time, so it needs Linux.
 */
#include "ui_test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "ui/list/row_paint.h"

namespace kemo::test {

RowPtr make_notice(const std::string& message, std::int32_t user_id) {
    RowPtr row = make_row();
    row->record.Message = message;
    row->record.UserID = user_id;
    row->record.FromCity = "北京";
    row->record.Phone = "13800138000";
    row->record.SendTime = "12:00";
    return row;
}

int placeholder_height(const CMessageListUI& list) {
    RowPtr row = make_row();
    // The row is attached only while it is measured and detached before it goes out of scope.
    row->attach(const_cast<CMessageListUI*>(&list), 0);
    const int height = measure_and_paint(*row, list, RowContext{}, nullptr, QRect(0, 0, 400, 1000));
    row->detach();
    return height;
}

QImage paint_once(CMessageListUI& list) {
    QImage image = list.grab().toImage();
    QCoreApplication::processEvents();
    return image;
}

std::vector<int> notified(const QSignalSpy& spy, const QString& type) {
    std::vector<int> out;
    for (const QList<QVariant>& args : spy) {
        // A recorded signal carries the type first and its first parameter second; a parameter
        // that is no number comes out as 0.
        if (args.at(0).toString() == type) out.push_back(args.at(1).toInt());
    }
    return out;
}

int engine_processes() {
    int count = 0;
    const QString own = QString::number(QCoreApplication::applicationPid());
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // "pid (comm) state ppid ...": the name may hold blanks, so split after ')'.
        const QString line = QString::fromLocal8Bit(stat.readAll());
        const qsizetype close = line.lastIndexOf(QLatin1Char(')'));
        // For "42 (a b) S 7 ..." the text after ") " splits into "S", "7", so index 1 is the
        // parent's id.
        const QStringList rest = line.mid(close + 2).split(QLatin1Char(' '));
        // Only direct children count. The kernel cuts the name to 15 characters, so the match uses
        // a prefix.
        if (rest.size() > 1 && rest.at(1) == own && line.contains(QLatin1String("QtWebEngine")))
            ++count;
    }
    return count;
}

}  // namespace kemo::test
