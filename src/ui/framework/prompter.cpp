#include "ui/framework/prompter.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

namespace kemo {
namespace {

// Every message box of the program is made here. Its text is shown as written: texts
// from the server (a reason, a notice) must not be read as rich text, whose links would go
// to the desktop's handler and whose pictures would be loaded from anywhere.
void make_plain(QMessageBox& box, const QString& text) {
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
}

// The boxes carry their Chinese button texts themselves: the program installs no
// translator, and the toolkit's own texts are English.
class MessageBoxPrompter : public Prompter {
  public:
    bool ask_yes_no(QWidget* owner, const QString& caption, const QString& text) override {
        QMessageBox box(QMessageBox::Question, caption, QString(),
                        QMessageBox::Yes | QMessageBox::No, owner);
        make_plain(box, text);
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否"));
        return box.exec() == QMessageBox::Yes;
    }
    void show_message(QWidget* owner, const QString& caption, const QString& text) override {
        QMessageBox box(QMessageBox::Information, caption, QString(), QMessageBox::Ok, owner);
        make_plain(box, text);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.exec();
    }
};

MessageBoxPrompter g_message_boxes;
Prompter* g_prompter = &g_message_boxes;
std::function<void(int)> g_process_end;

}  // namespace

Prompter& prompter() { return *g_prompter; }

void set_prompter(Prompter* replacement) {
    g_prompter = replacement != nullptr ? replacement : &g_message_boxes;
}

void end_process_now(int code) {
    if (g_process_end) {
        g_process_end(code);
        return;
    }
    std::fflush(nullptr);
    std::_Exit(code);
}

void set_process_end(std::function<void(int)> replacement) {
    g_process_end = std::move(replacement);
}

}  // namespace kemo
