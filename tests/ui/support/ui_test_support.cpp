#include "ui_test_support.h"

#include <QCoreApplication>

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
        if (args.at(0).toString() == type) out.push_back(args.at(1).toInt());
    }
    return out;
}

}  // namespace kemo::test
