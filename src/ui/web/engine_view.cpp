/*
 * Wraps one web engine view and its page behind the EngineView interface. Signals from the page
 * and the view are passed out through the hooks given at construction, while calls from outside go
 * down to the page or view. Both are held by guarded pointers, because the view belongs to its
 * parent widget and can be deleted before this object. After that, calls do nothing or return
 * empty values.
 */
#include "ui/web/engine_view.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace kemo::web_engine {

EngineViewOfPage::EngineViewOfPage(QWidget* parent, QWebEngineProfile* profile, PageHooks hooks)
    : hooks_(std::move(hooks)) {
    view_ = new QWebEngineView(parent);
    // The view's page is ours (owned by the view): it keeps pages on the web.
    page_ = new CWebPage(profile, view_);
    view_->setPage(page_);
    // The view is the context object, so the connection ends with it at the latest. The handle is
    // kept as well, so that the destructor can cut it sooner. Each hook is tested before the call
    // because it may be unset.
    connections_ << QObject::connect(page_, &QWebEnginePage::loadFinished, view_, [this](bool ok) {
        if (hooks_.load_finished) hooks_.load_finished(ok, page_->title());
    });
    connections_ << QObject::connect(page_, &CWebPage::new_window_requested, view_,
                                     [this](const QUrl& url) {
                                         if (hooks_.new_window_requested)
                                             hooks_.new_window_requested(url);
                                     });
    connections_ << QObject::connect(page_, &CWebPage::navigation_refused, view_,
                                     [this](const QUrl& url) {
                                         if (hooks_.navigation_refused)
                                             hooks_.navigation_refused(url);
                                     });
    connections_ << QObject::connect(page_, &CWebPage::new_window_refused, view_,
                                     [this](const QUrl& url) {
                                         if (hooks_.new_window_refused)
                                             hooks_.new_window_refused(url);
                                     });
    // With this policy the view emits customContextMenuRequested instead of opening the engine's
    // own menu.
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connections_ << QObject::connect(view_, &QWidget::customContextMenuRequested, view_,
                                     [this](const QPoint& at) {
                                         if (hooks_.context_menu) hooks_.context_menu(at);
                                     });
}

EngineViewOfPage::~EngineViewOfPage() {
    // The view is not deleted here and may live on, while the lambdas hold this object's address;
    // a signal arriving later would otherwise use a destroyed object.
    for (const QMetaObject::Connection& c : connections_) QObject::disconnect(c);
}

void EngineViewOfPage::load(const QUrl& url) {
    if (view_ != nullptr) view_->load(url);
}

// An empty address stands for a page that is gone.
QUrl EngineViewOfPage::url() const { return page_ != nullptr ? page_->url() : QUrl(); }

QString EngineViewOfPage::title() const { return page_ != nullptr ? page_->title() : QString(); }

bool EngineViewOfPage::can_go_back() const {
    // The history belongs to the page, so the page must be checked before it is asked for.
    return page_ != nullptr && page_->history()->canGoBack();
}

bool EngineViewOfPage::can_go_forward() const {
    return page_ != nullptr && page_->history()->canGoForward();
}

void EngineViewOfPage::go_back() {
    if (page_ != nullptr) page_->triggerAction(QWebEnginePage::Back);
}

void EngineViewOfPage::go_forward() {
    if (page_ != nullptr) page_->triggerAction(QWebEnginePage::Forward);
}

void EngineViewOfPage::reload() {
    if (page_ != nullptr) page_->triggerAction(QWebEnginePage::Reload);
}

void EngineViewOfPage::allow_new_window() {
    if (page_ != nullptr) page_->allow_new_window();
}

void EngineViewOfPage::set_error_page_enabled(bool enabled) {
    // When disabled, a failed load does not bring up the engine's built-in error page.
    if (page_ != nullptr)
        page_->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, enabled);
}

void EngineViewOfPage::install_script_object(const QString& name, QObject* object) {
    // Works once per page: after the first call a channel is set, and later calls change nothing,
    // even with another name or object.
    if (page_ == nullptr || object == nullptr || page_->webChannel() != nullptr) return;
    auto* channel = new QWebChannel(page_);
    // The channel does not take ownership of the object; its owner must still delete it.
    channel->registerObject(name, object);
    page_->setWebChannel(channel);
    QFile library(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!library.open(QIODevice::ReadOnly)) return;
    // The page finds the object as window.kemo (and on window.external, as pages of the
    // service expect) once "kemoready" has fired.
    const QString bootstrap =
        QStringLiteral(
            "\n(function(){if(typeof qt==='undefined'||!qt.webChannelTransport)return;"
            "new QWebChannel(qt.webChannelTransport,function(channel){"
            "var o=channel.objects['%1'];"
            "window.kemo={setWebHeight:function(h){o.setWebHeight(h);},"
            "getAccount:function(){return '';}};"
            "try{window.external.setWebHeight=window.kemo.setWebHeight;"
            "window.external.getAccount=window.kemo.getAccount;}catch(e){}"
            "document.dispatchEvent(new Event('kemoready'));});})();")
            .arg(name);
    QWebEngineScript script;
    script.setName(QStringLiteral("kemo_script_object"));
    // The library goes first because the bootstrap uses the QWebChannel constructor it defines.
    // Both are one script, so their order is fixed.
    script.setSourceCode(QString::fromUtf8(library.readAll()) + bootstrap);
    // Runs once the document is parsed, so scripts that run during parsing do not find window.kemo
    // yet and have to wait for the event.
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    // The page's own scripts run in the main world; from an isolated world window.kemo would be
    // invisible to them.
    script.setWorldId(QWebEngineScript::MainWorld);
    // Frames inside the page do not get the object.
    script.setRunsOnSubFrames(false);
    // Takes effect on documents loaded from now on, so a page already showing needs a reload to
    // get the object.
    page_->scripts().insert(script);
}

}  // namespace kemo::web_engine
