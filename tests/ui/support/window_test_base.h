#pragma once
// What the window tests share: a reference server on ephemeral loopback ports started once
// per test program, a prompter that records what the windows show, the process end
// replaced by a recording, and small readers of what windows show.
#include <httplib.h>

#include <QAccessible>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <memory>
#include <vector>

#include "clientcomm/cgc_client_handler.h"
#include "window_fixture.h"

namespace kemo {

class DevServer;
class MainFrame;

namespace test {

// The mark-up text of the frame's rich label `name`, or empty.
QString label_text(MainFrame* frame, const char* name);
// The captions of the login window's check boxes, checked and unchecked.
QString checked_text(const char* label);
QString unchecked_text(const char* label);
// The login button's idle caption.
extern const QString kIdleLoginCaption;

// Counts the automatic re-logins and the city counts that follow them.
class LoginCounter : public CgcClientHandler {
  public:
    void on_message(const IResponse& m) override;
    std::atomic<int> logins{0};
    std::atomic<int> city_counts{0};
};

// Records the addresses the desktop would have opened.
class LinkRecorder : public QObject {
    Q_OBJECT
  public slots:
    void open(const QUrl& url) { opened.append(url.toString()); }

  public:
    QStringList opened;
};

// The accessible tree below `root` as screen readers walk it, depth first.
std::vector<QAccessibleInterface*> accessible_tree(QAccessibleInterface* root);
// The node of the control named `name`.
QAccessibleInterface* node_of(const std::vector<QAccessibleInterface*>& tree, const char* name);
// Every control a person operates or reads carries a name without mark-up; returns the
// objects that do not.
QStringList unnamed_controls(const std::vector<QAccessibleInterface*>& tree);

}  // namespace test

// The base of a window test program: its slots start the server once, install the
// recording prompter and process end, and clear the records before each test.
class WindowTestBase : public QObject {
    Q_OBJECT
  public:
    WindowTestBase();
    ~WindowTestBase() override;

  protected:
    // Posts to the server's loopback-only administration endpoint; the HTTP status.
    int admin(const char* path, const httplib::Params& params);
    std::uint16_t sotp_port() const;
    std::uint16_t probe_port() const;
    // The reference web back end (side services, pages).
    std::uint16_t http_port() const;
    // What the server's administration requests must carry.
    const std::string& admin_token() const;
    // The partner web server of the 扬州 tabs.
    std::uint16_t partner_port() const;

    std::unique_ptr<DevServer> server_;
    RecordingPrompter prompter_;
    std::vector<int> ended_;

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
};

}  // namespace kemo
