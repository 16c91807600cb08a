#include "ui/web/web_view.h"

#include <QChildEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "ui/framework/web_link.h"
#include "ui/web/web_downloads.h"
#include "ui/web/web_page.h"
#include "ui/web/web_profile.h"
#include "web/outside_address.h"

namespace kemo {

CWebView::CWebView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

CWebView::~CWebView() = default;

bool CWebView::set_home_page(const QUrl& url) {
    if (!CWebPage::is_web_address(url)) return false;
    home_page_ = url;
    home_pending_ = true;
    if (isVisible()) go_home();
    return true;
}

bool CWebView::load_page(const QUrl& url) {
    if (!CWebPage::is_web_address(url)) return false;
    navigate(url);
    return true;
}

bool CWebView::go_home() {
    if (home_page_.isEmpty()) return false;
    home_pending_ = false;
    navigate(home_page_);
    return true;
}

QUrl CWebView::url() const { return page_ != nullptr ? page_->url() : QUrl(); }

QString CWebView::title() const { return page_ != nullptr ? page_->title() : QString(); }

void CWebView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (home_pending_) go_home();
}

void CWebView::ensure_view() {
    if (view_ != nullptr) return;
    profile_ = WebProfile::current();
    watch_downloads(profile_);
    view_ = new QWebEngineView(this);
    // The view's page is ours (owned by the view): it keeps pages on the web.
    page_ = new CWebPage(profile_, view_);
    view_->setPage(page_);
    view_->setAccessibleName(accessibleName());
    connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (placeholder_ != nullptr) {
            view_->setVisible(ok);
            placeholder_->setVisible(!ok);
        }
        emit load_finished(ok, page_->title());
    });
    if (placeholder_ != nullptr)
        page_->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    connect(page_, &CWebPage::new_window_requested, this, &CWebView::new_window_requested);
    connect(page_, &CWebPage::navigation_refused, this, &CWebView::navigation_refused);
    connect(page_, &CWebPage::new_window_refused, this, &CWebView::new_window_refused);
    // The user's input reaches the engine's own widget, made when the page first paints.
    watch_input(view_);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* menu = make_context_menu().release();
        menu->setParent(this, menu->windowFlags());
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(view_->mapToGlobal(at));
    });
    install_script_objects();
    layout()->addWidget(view_);
}

void CWebView::watch_input(QObject* object) {
    object->installEventFilter(this);
    for (QObject* child : object->children()) {
        if (child->isWidgetType()) watch_input(child);
    }
}

bool CWebView::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ChildAdded:
            if (QObject* child = static_cast<QChildEvent*>(event)->child();
                child != nullptr && child->isWidgetType()) {
                watch_input(child);
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::TouchBegin:
            if (page_ != nullptr) page_->allow_new_window();
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

std::unique_ptr<QMenu> CWebView::make_context_menu() {
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("web_menu"));
    QWebEngineHistory* history = page_ != nullptr ? page_->history() : nullptr;
    QAction* back = menu->addAction(QStringLiteral("后退"));
    back->setObjectName(QStringLiteral("web_back"));
    back->setEnabled(history != nullptr && history->canGoBack());
    connect(back, &QAction::triggered, this, [this] {
        if (page_ != nullptr) page_->triggerAction(QWebEnginePage::Back);
    });
    QAction* forward = menu->addAction(QStringLiteral("前进"));
    forward->setObjectName(QStringLiteral("web_forward"));
    forward->setEnabled(history != nullptr && history->canGoForward());
    connect(forward, &QAction::triggered, this, [this] {
        if (page_ != nullptr) page_->triggerAction(QWebEnginePage::Forward);
    });
    QAction* reload = menu->addAction(QStringLiteral("刷新"));
    reload->setObjectName(QStringLiteral("web_reload"));
    reload->setEnabled(page_ != nullptr);
    connect(reload, &QAction::triggered, this, [this] {
        if (page_ != nullptr) page_->triggerAction(QWebEnginePage::Reload);
    });
    menu->addSeparator();
    QAction* outside = menu->addAction(QStringLiteral("在浏览器中打开"));
    outside->setObjectName(QStringLiteral("web_open_in_browser"));
    // Only web addresses go to the desktop's browser (open_web_link refuses the rest), and
    // only without the values that stay inside the program.
    const QUrl shown = outside_address();
    outside->setEnabled(shown.isValid());
    connect(outside, &QAction::triggered, this,
            [shown] { open_web_link(shown.toString(QUrl::FullyEncoded)); });
    return menu;
}

void CWebView::add_private_values(const QStringList& values) {
    for (const QString& value : values) {
        if (!value.isEmpty() && !private_values_.contains(value)) private_values_ << value;
    }
}

QUrl CWebView::outside_address() const {
    const QUrl shown = url();
    if (!CWebPage::is_web_address(shown)) return QUrl();
    std::vector<std::string> secrets;
    for (const QString& value : private_values_) secrets.push_back(value.toStdString());
    const std::optional<std::string> cleaned =
        address_without_secrets(shown.toString(QUrl::FullyEncoded).toStdString(), secrets);
    if (!cleaned) return QUrl();
    const QUrl outside(QString::fromStdString(*cleaned), QUrl::StrictMode);
    return CWebPage::is_web_address(outside) ? outside : QUrl();
}

void CWebView::set_failure_placeholder(const QString& text) {
    if (placeholder_ == nullptr) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("web_placeholder"));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setStyleSheet(
            QStringLiteral("QLabel#web_placeholder { background: #f4f7fb; color: #8c99ab; }"));
        label->hide();
        layout()->addWidget(label);
        placeholder_ = label;
    }
    static_cast<QLabel*>(placeholder_)->setText(text);
    if (page_ != nullptr)
        page_->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
}

void CWebView::set_script_object(const QString& name, QObject* object) {
    script_name_ = name;
    script_object_ = object;
    if (page_ != nullptr) install_script_objects();
}

void CWebView::install_script_objects() {
    if (page_ == nullptr || script_object_ == nullptr || page_->webChannel() != nullptr) return;
    auto* channel = new QWebChannel(page_);
    channel->registerObject(script_name_, script_object_);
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
            .arg(script_name_);
    QWebEngineScript script;
    script.setName(QStringLiteral("kemo_script_object"));
    script.setSourceCode(QString::fromUtf8(library.readAll()) + bootstrap);
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    page_->scripts().insert(script);
}

void CWebView::navigate(const QUrl& url) {
    ensure_view();
    view_->load(url);
}

}  // namespace kemo
