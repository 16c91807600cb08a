#pragma once
// The publishing window ("发布"): three compose pages, each a complete form with its own
// compose box, pickers, contact options and re-publish choice, all ending in one
// LogisticInfoSend. The window checks and composes the notice, records it in the publish
// history, remembers the choices and shows the server's answer; the writing aids attach
// to the controls of its pages from outside (send_aids).

#include <QDialog>
#include <QPointer>
#include <QString>
#include <memory>
#include <string>

#include "clientcomm/cgc_client_handler.h"
#include "ui/framework/control_routes.h"

class QComboBox;
class QPlainTextEdit;

namespace kemo {

class AppEventDispatcher;
class SendAids;
class SendPickers;
class WindowContext;
class WindowTimers;

class SendDialog : public QDialog, public CgcClientHandler {
    Q_OBJECT
  public:
    // The throttle display's timer and its period.
    static constexpr int kThrottleTimer = 202;
    static constexpr int kThrottlePeriodMs = 1000;

    // `main_window` shows the result popups; `page` (0, 1, 2) is the page shown first.
    SendDialog(WindowContext& context, QWidget* main_window, int page);
    ~SendDialog() override;

    // What the writing aids work with.
    WindowContext& context() const { return context_; }
    QWidget* root() const { return root_; }
    // The compose box of page `number` (1, 2, 3).
    QPlainTextEdit* compose_box(int number) const;
    const SendPickers& pickers() const { return *pickers_; }

    QWidget* control(const QString& name) const;
    const ControlRoutes& controls() const { return controls_; }
    void click(const QString& name) { controls_.run(name); }
    // The page shown (0-2).
    int page() const;
    // A choice of entry `index` in the drop-down `combo` (as the user makes it).
    void choose(const QString& combo, int index);

    // Server messages (dispatch thread): the answer to LogisticInfoSend.
    void on_message(const IResponse& message) override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void show_page(int page);
    void fill_contacts();
    void fill_resend_boxes();
    void rebuild_counts(int number);
    void apply_page_switches();
    void declare_controls();
    void publish(int number);
    void show_result(int result);
    void update_throttle();
    void open_history(int number);
    void request_close();

    QComboBox* combo(const QString& name) const;
    bool ticked(const QString& name) const;

    WindowContext& context_;
    QPointer<QWidget> main_window_;
    QWidget* root_ = nullptr;
    std::unique_ptr<SendPickers> pickers_;
    ControlRoutes controls_;
    std::unique_ptr<WindowTimers> timers_;
    AppEventDispatcher* dispatcher_ = nullptr;
    std::string reference_city_;
    bool show_prompt_ = true;
    bool auto_close_ = false;
    bool closing_ = false;
    bool handler_added_ = false;
    std::unique_ptr<SendAids> aids_;
};

}  // namespace kemo
