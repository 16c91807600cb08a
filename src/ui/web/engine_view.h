#pragma once
// Inside the web engine module: the engine's view and CWebPage of one CWebView
// (web_engine_api.h).

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWebEngineView>

#include "ui/web/web_engine_api.h"
#include "ui/web/web_page.h"

namespace kemo::web_engine {

class EngineViewOfPage : public EngineView {
  public:
    EngineViewOfPage(QWidget* parent, QWebEngineProfile* profile, PageHooks hooks);
    // The hooks reach the CWebView, which is going: they are cut first.
    ~EngineViewOfPage() override;

    QWidget* widget() override { return view_; }
    QWebEngineView* view() override { return view_; }
    void load(const QUrl& url) override;
    QUrl url() const override;
    QString title() const override;
    bool can_go_back() const override;
    bool can_go_forward() const override;
    void go_back() override;
    void go_forward() override;
    void reload() override;
    void allow_new_window() override;
    void set_error_page_enabled(bool enabled) override;
    void install_script_object(const QString& name, QObject* object) override;

  private:
    QPointer<QWebEngineView> view_;
    QPointer<CWebPage> page_;
    PageHooks hooks_;
    QList<QMetaObject::Connection> connections_;
};

}  // namespace kemo::web_engine
