/*
 * Keeps a tab widget's pages and the self-drawn items in its tab bar in step. Each item is set as
 * the left-hand button of its tab, so item and page share one position and no separate list is
 * kept. User clicks and calls from code both end in the tab widget's currentChanged signal, which
 * marks the selected item and then reports the selection.
 */
#include "ui/main/app_tabs.h"

#include <QTabBar>
#include <QTabWidget>

#include "ui/framework/plain_tooltip.h"
#include "ui/main/tab_item.h"
#include "ui/web/web_view.h"

namespace kemo {

AppTabs::AppTabs(QTabWidget& strip, QObject* parent) : QObject(parent), strip_(strip) {
    // The items draw themselves; the bar only lines them up.
    strip_.tabBar()->setDrawBase(false);
    strip_.tabBar()->setExpanding(false);
    strip_.tabBar()->setElideMode(Qt::ElideRight);
    // The row shows while it holds more than the information page's own option.
    strip_.setTabBarAutoHide(true);
    strip_.tabBar()->setVisible(strip_.count() > 1);
    // Items are marked before the signal goes out, so listeners see the new state. An empty strip
    // reports -1, which is passed on as 0.
    connect(&strip_, &QTabWidget::currentChanged, this, [this](int position) {
        mark_selected(position);
        emit selection_changed(position < 0 ? 0 : position);
    });
}

int AppTabs::count() const { return strip_.count(); }

int AppTabs::find_tab(const QString& title) const {
    // Starts at 1, so the information page is never found by title.
    for (int i = 1; i < strip_.count(); ++i) {
        if (const COptionUIA* it = item(i); it != nullptr && it->title() == title) return i;
    }
    return -1;
}

void AppTabs::select_tab(int position) {
    if (position < 0 || position >= strip_.count()) return;
    strip_.setCurrentIndex(position);
}

int AppTabs::current() const { return strip_.currentIndex(); }

int AppTabs::add_tab(const QString& title, bool closable, CWebView* page, bool select) {
    auto* option = new COptionUIA(title, closable);
    const int position = strip_.addTab(page, QString());
    // Must come before select_tab() below: the selection marks items through this button. The
    // tab's own text stays empty because the item shows the title.
    strip_.tabBar()->setTabButton(position, QTabBar::LeftSide, option);
    strip_.tabBar()->setTabToolTip(position, plain_tooltip(title));
    strip_.tabBar()->setVisible(true);
    connect(option, &COptionUIA::option_clicked, this,
            [this](COptionUIA* it) { select_tab(position_of(it)); });
    connect(option, &COptionUIA::close_option, this,
            [this](COptionUIA* it) { close_tab(position_of(it)); });
    if (select) select_tab(position);
    return position;
}

void AppTabs::close_tab(int position) {
    // Protects the information page at 0 and also catches the -1 that position_of() gives for an
    // unknown item.
    if (position < 1 || position >= strip_.count()) return;
    // Moving away first means the removed tab is never the current one. This happens even if
    // another tab was showing: closing 3 while 5 is shown selects 2.
    select_tab(position - 1);
    // Page and item are fetched before removeTab(), after which this position belongs to the next
    // tab. removeTab() does not delete the page.
    QWidget* gone = strip_.widget(position);
    COptionUIA* option = item(position);
    strip_.removeTab(position);
    // Deleted later: the close button that asked for this is still on the stack.
    if (option != nullptr) option->deleteLater();
    if (gone != nullptr) gone->deleteLater();
    if (strip_.count() <= 1) strip_.tabBar()->setVisible(false);
}

COptionUIA* AppTabs::item(int position) const {
    return qobject_cast<COptionUIA*>(strip_.tabBar()->tabButton(position, QTabBar::LeftSide));
}

CWebView* AppTabs::page(int position) const {
    return qobject_cast<CWebView*>(strip_.widget(position));
}

int AppTabs::position_of(const COptionUIA* it) const {
    for (int i = 1; i < strip_.count(); ++i) {
        if (item(i) == it) return i;
    }
    return -1;
}

// Reads the bar's own flag, so the answer is right even before the window is shown.
bool AppTabs::row_visible() const { return !strip_.tabBar()->isHidden(); }

void AppTabs::mark_selected(int position) {
    for (int i = 1; i < strip_.count(); ++i) {
        if (COptionUIA* it = item(i)) it->set_selected(i == position);
    }
}

}  // namespace kemo
