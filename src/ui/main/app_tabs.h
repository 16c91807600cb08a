#pragma once
// The main window's tab strip: the layout's "TabCtrl" (a tab widget) whose first page,
// "switch", is the information page with its own option; every application opened in a
// tab adds an item (COptionUIA) and a web page after it. Position i of the strip is item
// i and page i; position 0 is never removed. The row of items is visible while it holds
// more than the information page's option.

#include <QObject>
#include <QString>

class QTabWidget;

namespace kemo {

class COptionUIA;
class CWebView;

class AppTabs : public QObject {
    Q_OBJECT
  public:
    // At most this many application tabs are open (a page cannot fill the strip).
    static constexpr int kMaxAppTabs = 20;

    explicit AppTabs(QTabWidget& strip, QObject* parent = nullptr);

    QTabWidget& strip() const { return strip_; }
    // Items in the strip, the information page's option included.
    int count() const;
    // Whether kMaxAppTabs application tabs are open.
    bool full() const { return count() - 1 >= kMaxAppTabs; }
    // The position (1 or more) of the first item whose title is `title` exactly, or -1.
    int find_tab(const QString& title) const;
    // Selects the item at `position`; positions below 0 or past the last item do nothing.
    void select_tab(int position);
    // The position shown.
    int current() const;
    // Appends an item for `title` (with a close button when `closable`) and `page` after
    // it, shows the row, and selects it when `select`; its position.
    int add_tab(const QString& title, bool closable, CWebView* page, bool select);
    // "closeOption" of the item at `position` (1 or more): the item before it is selected,
    // the item and its page go, and the row hides when only the information page is left.
    void close_tab(int position);
    COptionUIA* item(int position) const;
    CWebView* page(int position) const;
    // The position of `item`, or -1.
    int position_of(const COptionUIA* item) const;
    // Whether the row of items shows.
    bool row_visible() const;

  signals:
    // "selectchanged": the page at `position` is shown now.
    void selection_changed(int position);

  private:
    void mark_selected(int position);

    QTabWidget& strip_;
};

}  // namespace kemo
