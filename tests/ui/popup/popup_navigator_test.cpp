// The main window reaches its popups through the navigator (codes 1008, 1013, 1014): each
// opener builds a new popup over its owner with the right notices and timing.

#include <QPointer>
#include <QtTest>

#include "test_main.h"
#include "ui/popup/popup_dialog.h"
#include "ui/popup/popup_notice.h"
#include "ui/popup/popup_openers.h"
#include "ui/widgets/rich_label.h"
#include "window_fixture.h"

using namespace kemo;

namespace {

// A missing label gives a marker text and no null access, so a comparison fails with a readable
// message.
QString text_of(PopupDialog* popup, const char* name) {
    auto* label = qobject_cast<CRichLabel*>(popup->control(QString::fromLatin1(name)));
    return label != nullptr ? label->text() : QStringLiteral("<missing>");
}

}  // namespace

class PopupNavigatorTest : public QObject {
    Q_OBJECT

  private slots:
    void openers_build_new_popups_over_their_owner() {
        // No server: the popups need none.
        Desk desk(1, 1);
        Navigator& navigator = desk.context().navigator;
        // Allocated on the heap because the test deletes it halfway, to see its popups go too.
        auto* owner = new QWidget;

        QPointer<PopupDialog> notice = navigator.open_notice_popup(owner, "公告", "内容");
        QVERIFY(notice != nullptr);
        QCOMPARE(notice->parentWidget(), owner);
        QCOMPARE(text_of(notice, "lblTitle"), QStringLiteral("公告"));
        QCOMPARE(text_of(notice, "txtMessage"), QStringLiteral("内容"));
        QVERIFY(!notice->auto_close());

        // The notice asks for no size, a delay of 4 and fading, which becomes a period of 4 x 1000
        // = 4000 ms. It has to be a new popup and not the first one with other text.
        QPointer<PopupDialog> login =
            navigator.open_login_popup(owner, {{"一", "甲", 0, 0, 4, true}});
        QVERIFY(login != nullptr && login != notice);
        QCOMPARE(text_of(login, "txtMessage"), QStringLiteral("甲"));
        QCOMPARE(login->timers().period(PopupDialog::kFadeStartTimer), 4000);
        // Without notices there is nothing to page through, and the opener returns null.
        QVERIFY(navigator.open_login_popup(owner, {}) == nullptr);

        QPointer<PopupDialog> result = navigator.open_publish_result_popup(owner, 2);
        QVERIFY(result != nullptr && result != login);
        QCOMPARE(text_of(result, "txtMessage"), publish_result_body(2));
        // A publish result fades after one second, whatever the login popup was given.
        QCOMPARE(result->timers().period(PopupDialog::kFadeStartTimer), 1000);

        // They go with their owner (the main window).
        QVERIFY(notice->isVisible() && login->isVisible() && result->isVisible());
        // The three popups are children of the owner. Qt deletes children with their parent, which
        // turns the pointers null.
        delete owner;
        QVERIFY(notice.isNull() && login.isNull() && result.isNull());
    }
};

KEMO_TEST_MAIN(PopupNavigatorTest)
#include "popup_navigator_test.moc"
