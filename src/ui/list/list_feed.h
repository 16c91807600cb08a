#pragma once
// A paged information list and where its lines come from. The list asks for pages as
// they scroll into view; the source fetches them; the window hands over what arrives:
// the total of a new result, the rows of its pages and live rows. The live list, the
// search list, "我的发布" and the favourites are each a list plus a source, wired the same
// way.

#include <QObject>
#include <functional>
#include <memory>

#include "ui/list/message_element.h"

namespace kemo {

class CMessageListUI;
class IClient;

// Where the pages of a list come from.
class ListSource {
  public:
    virtual ~ListSource() = default;
    // Asks for page `page` (lines 30 * (page - 1) to 30 * page - 1) of the current result;
    // its rows arrive later, through ListFeed::place.
    virtual void request_page(int page) = 0;
};

// Pages of the live stream (GetHistoryMsg).
std::unique_ptr<ListSource> live_pages(IClient& client);
// Pages of the current search, "我的发布" included (SearchPageMsg).
std::unique_ptr<ListSource> search_pages(IClient& client);
// Pages of a list that shows the live stream or a search result in turn: the search's
// while `searching` says so when a page is asked for, the live stream's otherwise.
std::unique_ptr<ListSource> live_or_search_pages(IClient& client, std::function<bool()> searching);
// A list whose lines are all at hand at once (the favourites, read from the local file):
// no page is ever asked for; the window empties the list and appends every line.
std::unique_ptr<ListSource> no_pages();

class ListFeed : public QObject {
    Q_OBJECT
  public:
    ListFeed(CMessageListUI& list, std::unique_ptr<ListSource> source, QObject* parent = nullptr);

    CMessageListUI& list() const { return list_; }
    // A new result of `total` lines: the list is emptied and sized for it.
    void begin(int total);
    // A row of a page, at the position its line number gives; false when it has none in
    // the result (the row is freed).
    bool place(RowPtr row);
    // A live row, or the next line of a list given at once, on top.
    bool append(RowPtr row);
    // Empties the list, before the lines of a list given at once are appended again.
    void clear();

  private:
    CMessageListUI& list_;
    std::unique_ptr<ListSource> source_;
};

}  // namespace kemo
