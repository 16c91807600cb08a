/*
 * Routes questions, messages and the immediate end of the process through two replaceable hooks,
 * which fall back to message boxes and a real exit when nothing is set.
 */
#include "ui/prompter.h"

#include <QMessageBox>
#include <cstdio>
#include <cstdlib>

namespace kemo {
namespace {

class MessageBoxPrompter : public Prompter {
  public:
    bool ask_yes_no(QWidget* owner, const QString& caption, const QString& text) override {
        return QMessageBox::question(owner, caption, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    }
    void show_message(QWidget* owner, const QString& caption, const QString& text) override {
        QMessageBox::information(owner, caption, text);
    }
};

MessageBoxPrompter g_message_boxes;
Prompter* g_prompter = &g_message_boxes;
std::function<void(int)> g_process_end;

}  // namespace

Prompter& prompter() { return *g_prompter; }

// The replacement is not owned, so it must stay alive until another is set; null brings the
// message boxes back.
void set_prompter(Prompter* replacement) {
    g_prompter = replacement != nullptr ? replacement : &g_message_boxes;
}

void end_process_now(int code) {
    if (g_process_end) {
        g_process_end(code);
        return;
    }
    // _Exit runs no destructors or exit handlers and need not flush C streams, so they are flushed
    // here first.
    std::fflush(nullptr);
    std::_Exit(code);
}

void set_process_end(std::function<void(int)> replacement) {
    g_process_end = std::move(replacement);
}

}  // namespace kemo
