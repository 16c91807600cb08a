/*
 * Connects a list's page requests to a client call and hands arriving rows to the list. A
 * getpagemsg notification carries the page number to the source, which only sends the request; the
 * rows come back later through place, once begin has sized the list.
 */
#include "ui/list/list_feed.h"

#include "clientcomm/i_client.h"
#include "ui/list/message_list.h"

namespace kemo {
namespace {

class ClientPages : public ListSource {
  public:
    using Request = bool (IClient::*)(std::int32_t);
    ClientPages(IClient& client, Request request) : client_(client), request_(request) {}
    void request_page(int page) override { (client_.*request_)(page); }

  private:
    IClient& client_;
    Request request_;
};

class LiveOrSearchPages : public ListSource {
  public:
    LiveOrSearchPages(IClient& client, std::function<bool()> searching)
        : client_(client), searching_(std::move(searching)) {}
    void request_page(int page) override {
        // Asked anew for each page, so one source serves both kinds of result.
        searching_() ? client_.SearchPageMsg(page) : client_.GetHistoryMsg(page);
    }

  private:
    IClient& client_;
    std::function<bool()> searching_;
};

class NoPages : public ListSource {
  public:
    void request_page(int) override {}
};

}  // namespace

std::unique_ptr<ListSource> live_pages(IClient& client) {
    return std::make_unique<ClientPages>(client, &IClient::GetHistoryMsg);
}

std::unique_ptr<ListSource> search_pages(IClient& client) {
    return std::make_unique<ClientPages>(client, &IClient::SearchPageMsg);
}

std::unique_ptr<ListSource> live_or_search_pages(IClient& client, std::function<bool()> searching) {
    return std::make_unique<LiveOrSearchPages>(client, std::move(searching));
}

std::unique_ptr<ListSource> no_pages() { return std::make_unique<NoPages>(); }

ListFeed::ListFeed(CMessageListUI& list, std::unique_ptr<ListSource> source, QObject* parent)
    : QObject(parent), list_(list), source_(std::move(source)) {
    // The feed is the connection's context, so Qt disconnects the lambda when the feed is
    // destroyed.
    connect(&list_, &CMessageListUI::notify, this,
            [this](const QString& type, int first, int, CMessageElementUI*) {
                if (type == QLatin1String("getpagemsg")) source_->request_page(first);
            });
}

void ListFeed::begin(int total) { list_.reset(total); }

bool ListFeed::place(RowPtr row) {
    if (!row) return false;
    // Read before the move: the order in which arguments are evaluated is not fixed, and row may
    // already be empty when the second one is.
    const int line = row->record.LineNum;
    return list_.place_at_line(std::move(row), line);
}

bool ListFeed::append(RowPtr row) { return list_.append(std::move(row)); }

void ListFeed::clear() { list_.remove_all(); }

}  // namespace kemo
