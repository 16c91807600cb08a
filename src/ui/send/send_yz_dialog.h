#pragma once
// The single-box publishing window ("本地发布"): one compose box, a send-to city that is
// also the start city, and no contact options or re-publishing; the telephone is every
// contact item of the account. Word buttons and a tile panel of words attach from outside
// (send_aids).

#include <QDialog>
#include <QPointer>
#include <QString>
#include <memory>
#include <string>

#include "clientcomm/cgc_client_handler.h"
#include "ui/framework/control_routes.h"

class QPlainTextEdit;

namespace kemo {

class AppEventDispatcher;
class SendYZAids;
class SendPickers;
class WindowContext;
class WindowTimers;

class SendYZDialog : public QDialog, public CgcClientHandler {
    Q_OBJECT
  public:
    static constexpr int kThrottleTimer = 202;
    static constexpr int kThrottlePeriodMs = 1000;

    // `main_window` shows the result popups.
    SendYZDialog(WindowContext& context, QWidget* main_window);
    ~SendYZDialog() override;

    // What the writing aids work with.
    WindowContext& context() const { return context_; }
    QWidget* root() const { return root_; }
    QPlainTextEdit* compose_box() const;
    const SendPickers& pickers() const { return *pickers_; }

    QWidget* control(const QString& name) const;
    const ControlRoutes& controls() const { return controls_; }
    void click(const QString& name) { controls_.run(name); }
    void choose(const QString& combo, int index);

    void on_message(const IResponse& message) override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void publish();
    void show_result(int result);
    void request_close();

    WindowContext& context_;
    QPointer<QWidget> main_window_;
    QWidget* root_ = nullptr;
    std::unique_ptr<SendPickers> pickers_;
    ControlRoutes controls_;
    std::unique_ptr<WindowTimers> timers_;
    AppEventDispatcher* dispatcher_ = nullptr;
    bool show_prompt_ = true;
    bool auto_close_ = false;
    bool closing_ = false;
    bool handler_added_ = false;
    std::unique_ptr<SendYZAids> aids_;
};

}  // namespace kemo
