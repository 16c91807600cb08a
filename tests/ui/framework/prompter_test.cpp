// The real message boxes of the prompter: Chinese buttons, the caption and text given,
// and the answer of the button pressed. Each box is read and answered from a timer while
// it runs modally, as a person would.

#include "ui/framework/prompter.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "test_main.h"
#include "ui/accessibility.h"

using namespace kemo;

namespace {

struct SeenBox {
    QString caption, text, default_button, escape_button;
    Qt::TextFormat format = Qt::AutoText;
    Qt::TextFormat label_format = Qt::AutoText;  // of the label that shows the text
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;       // texts, in the order of the box's buttons
    QStringList spoken_names;  // what screen readers call them
};

// Calls `answer` with the first message box that runs modally, after recording it.
class BoxWatcher {
  public:
    explicit BoxWatcher(std::function<void(QMessageBox&)> answer) : answer_(std::move(answer)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start();
    }
    bool seen() const { return seen_; }
    const SeenBox& box() const { return box_; }

  private:
    void look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        timer_.stop();
        seen_ = true;
        box_.caption = box->windowTitle();
        box_.text = box->text();
        box_.icon = box->icon();
        box_.format = box->textFormat();
        for (QLabel* label : box->findChildren<QLabel*>()) {
            if (label->text() == box_.text) box_.label_format = label->textFormat();
        }
        for (QAbstractButton* button : box->buttons()) {
            box_.buttons << button->text();
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
            box_.spoken_names << (iface != nullptr ? iface->text(QAccessible::Name) : QString());
        }
        if (box->defaultButton() != nullptr) box_.default_button = box->defaultButton()->text();
        if (box->escapeButton() != nullptr) box_.escape_button = box->escapeButton()->text();
        answer_(*box);
    }

    std::function<void(QMessageBox&)> answer_;
    QTimer timer_;
    bool seen_ = false;
    SeenBox box_;
};

// Presses the button reading `text`; a box without one is closed, so the test goes on.
void press(QMessageBox& box, const QString& text) {
    for (QAbstractButton* button : box.buttons()) {
        if (button->text() == text) {
            button->click();
            return;
        }
    }
    box.done(-1);
}

}  // namespace

class PrompterTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        install_accessibility();
        set_prompter(nullptr);  // the real boxes
    }

    void questions_ask_with_yes_and_no_data() {
        QTest::addColumn<QString>("button");  // a button text, or "Escape"
        QTest::addColumn<bool>("answer");
        QTest::newRow("是") << "是" << true;
        QTest::newRow("否") << "否" << false;
        QTest::newRow("Escape") << "Escape" << false;
    }
    void questions_ask_with_yes_and_no() {
        QFETCH(QString, button);
        QFETCH(bool, answer);
        BoxWatcher watcher([text = button](QMessageBox& box) {
            if (text == QLatin1String("Escape")) {
                QTest::keyClick(&box, Qt::Key_Escape);
            } else {
                press(box, text);
            }
        });
        const bool result =
            prompter().ask_yes_no(nullptr, QStringLiteral("提示"),
                                  QStringLiteral("客户端不能重复运行，是否关闭之前的程序！"));
        QVERIFY(watcher.seen());
        const SeenBox& box = watcher.box();
        QCOMPARE(result, answer);
        QCOMPARE(box.caption, QStringLiteral("提示"));
        QCOMPARE(box.text, QStringLiteral("客户端不能重复运行，是否关闭之前的程序！"));
        QCOMPARE(box.icon, QMessageBox::Question);
        QStringList buttons = box.buttons;
        buttons.sort();
        QStringList expected{QStringLiteral("否"), QStringLiteral("是")};
        expected.sort();
        QCOMPARE(buttons, expected);
        QCOMPARE(box.spoken_names, box.buttons);
        // A question answered by Enter or Escape by mistake says no.
        QCOMPARE(box.default_button, QStringLiteral("否"));
        QCOMPARE(box.escape_button, QStringLiteral("否"));
    }

    void notices_close_with_one_button() {
        BoxWatcher watcher([](QMessageBox& box) { press(box, QStringLiteral("确定")); });
        prompter().show_message(nullptr, QStringLiteral("下线通知"),
                                QStringLiteral("您的帐号已在别处登录，您被迫下线！"));
        QVERIFY(watcher.seen());
        const SeenBox& box = watcher.box();
        QCOMPARE(box.caption, QStringLiteral("下线通知"));
        QCOMPARE(box.text, QStringLiteral("您的帐号已在别处登录，您被迫下线！"));
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.buttons, QStringList{QStringLiteral("确定")});
        QCOMPARE(box.spoken_names, QStringList{QStringLiteral("确定")});
    }

    // Texts from the server are shown as written: a link or picture in them is not followed.
    void server_texts_are_plain_text_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("question");
        const QString link = QStringLiteral("<a href=\"file:///etc/passwd\">x</a>");
        const QString picture = QStringLiteral("<img src=\"file:///dev/zero\">");
        QTest::newRow("link, notice") << link << false;
        QTest::newRow("link, question") << link << true;
        QTest::newRow("picture, notice") << picture << false;
        QTest::newRow("picture, question") << picture << true;
    }
    void server_texts_are_plain_text() {
        QFETCH(QString, text);
        QFETCH(bool, question);
        BoxWatcher watcher([](QMessageBox& box) { box.done(0); });
        if (question) {
            prompter().ask_yes_no(nullptr, QStringLiteral("提示"), text);
        } else {
            prompter().show_message(nullptr, QStringLiteral("提示"), text);
        }
        QVERIFY(watcher.seen());
        QCOMPARE(watcher.box().text, text);
        QCOMPARE(watcher.box().format, Qt::PlainText);
        QCOMPARE(watcher.box().label_format, Qt::PlainText);
    }

    void a_notice_is_modal_to_its_owner() {
        QWidget owner;
        owner.setWindowTitle(QStringLiteral("登录"));
        owner.show();
        QWidget* parent = nullptr;
        BoxWatcher watcher([&parent](QMessageBox& box) {
            parent = box.parentWidget();
            box.done(0);  // closed by the window manager's close button
        });
        prompter().show_message(&owner, QStringLiteral("提示"), QStringLiteral("请输入密码"));
        QVERIFY(watcher.seen());
        QCOMPARE(parent, &owner);
    }
};

KEMO_TEST_MAIN(PrompterTest)
#include "prompter_test.moc"
