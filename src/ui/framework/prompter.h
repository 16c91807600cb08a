#pragma once
// Questions and notices shown to the user, and the immediate end of the process. Windows
// go through these so that tests can answer questions, read what was shown and keep the
// test process alive where the program would end.
#include <QString>
#include <functional>

class QWidget;

namespace kemo {

class Prompter {
  public:
    virtual ~Prompter() = default;
    // A modal question with Yes and No; true for Yes.
    virtual bool ask_yes_no(QWidget* owner, const QString& caption, const QString& text) = 0;
    // A modal notice with one button; returns when it is closed.
    virtual void show_message(QWidget* owner, const QString& caption, const QString& text) = 0;
};

// The prompter in use: message boxes unless a test installed its own.
Prompter& prompter();
// Installs `replacement` (not owned); nullptr restores the message boxes.
void set_prompter(Prompter* replacement);

// Ends the process at once with `code`, skipping the shutdown steps (forced offline).
// Tests replace the ending with their own function, which returns (the caller then does
// nothing more); an empty function restores the real end.
void end_process_now(int code);
void set_process_end(std::function<void(int)> replacement);

}  // namespace kemo
