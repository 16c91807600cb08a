// Not a test: the yardstick of the client's start-up time (tests/app/measure_startup.sh),
// a bare Qt Widgets program that shows a dialog and ends once it is on screen, saying so
// as kemo-client does under KEMO_MEASURE_STARTUP=1.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dialog;
    auto* box = new QVBoxLayout(&dialog);
    box->addWidget(new QLabel(QStringLiteral("login"), &dialog));
    QTimer::singleShot(0, &dialog, [&dialog] {
        std::printf("login window shown\n");
        std::fflush(stdout);
        dialog.done(0);
    });
    return dialog.exec();
}
