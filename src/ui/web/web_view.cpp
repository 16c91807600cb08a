/*
 * Wraps the engine's page view in a plain widget that holds no engine view until a page is wanted.
 * set_home_page, load_page and showEvent lead to navigate, which has ensure_view make the engine
 * view on first use; a placeholder or script object set earlier is kept in members and applied
 * then. Events of the page come back through hooks, most of them leaving as signals, and an event
 * filter tells the engine of the user's input.
 */
#include "ui/web/web_view.h"

#include <QChildEvent>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "ui/framework/web_link.h"
#include "ui/web/web_downloads.h"
#include "ui/web/web_engine_api.h"
#include "ui/web/web_engine_module.h"
#include "ui/web/web_profile.h"
#include "web/outside_address.h"

namespace kemo {
namespace {

// The same test as is_web_address, which lives in the engine module.
bool is_web_address(const QUrl& url) {
    return web_link_url(url.toString(QUrl::FullyEncoded)).isValid();
}

}  // namespace

CWebView::CWebView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

CWebView::~CWebView() = default;

// A hidden view only stores the address and showEvent loads it later, so a page never shown does
// not start the engine. True means the address was accepted, not that it loaded.
bool CWebView::set_home_page(const QUrl& url) {
    if (!is_web_address(url)) return false;
    home_page_ = url;
    home_pending_ = true;
    if (isVisible()) go_home();
    return true;
}

bool CWebView::load_page(const QUrl& url) {
    if (!is_web_address(url)) return false;
    navigate(url);
    return true;
}

bool CWebView::go_home() {
    if (home_page_.isEmpty()) return false;
    // Cleared before loading, so that hiding and showing the view again keeps the page it is on
    // instead of going home.
    home_pending_ = false;
    navigate(home_page_);
    return true;
}

QUrl CWebView::url() const { return engine_ != nullptr ? engine_->url() : QUrl(); }

QString CWebView::title() const { return engine_ != nullptr ? engine_->title() : QString(); }

QWebEngineView* CWebView::engine_view() const {
    return engine_ != nullptr ? engine_->view() : nullptr;
}

void CWebView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (home_pending_) go_home();
}

void CWebView::ensure_view() {
    if (engine_ != nullptr) return;
    web_engine::Engine* engine = load_web_engine();
    // Without a module or profile engine_ stays null, and the next navigation comes through here
    // again.
    profile_ = engine != nullptr ? WebProfile::current() : nullptr;
    if (profile_ == nullptr) return;
    engine->watch_downloads(profile_, &choose_save_path);
    web_engine::PageHooks hooks;
    hooks.load_finished = [this](bool ok, const QString& title) {
        // With a placeholder set, exactly one of page and placeholder is left showing after a
        // load; a later success brings the page back.
        if (placeholder_ != nullptr) {
            view_->setVisible(ok);
            placeholder_->setVisible(!ok);
        }
        emit load_finished(ok, title);
    };
    hooks.new_window_requested = [this](const QUrl& url) { emit new_window_requested(url); };
    hooks.navigation_refused = [this](const QUrl& url) { emit navigation_refused(url); };
    hooks.new_window_refused = [this](const QUrl& url) { emit new_window_refused(url); };
    hooks.context_menu = [this](const QPoint& at) {
        QMenu* menu = make_context_menu().release();
        // setParent without flags would reset the menu's popup window type, so they are passed
        // along. From here the menu belongs to this view and deletes itself on closing.
        menu->setParent(this, menu->windowFlags());
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(view_->mapToGlobal(at));
    };
    engine_ = engine->make_view(this, profile_, std::move(hooks));
    view_ = engine_->widget();
    view_->setAccessibleName(accessibleName());
    // Covers a placeholder set before the engine view existed; set_failure_placeholder handles the
    // other order.
    if (placeholder_ != nullptr) engine_->set_error_page_enabled(false);
    // The user's input reaches the engine's own widget, made when the page first paints.
    watch_input(view_);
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
            // A child widget can be added long after ensure_view, so each new one is watched
            // together with its own subtree.
            if (QObject* child = static_cast<QChildEvent*>(event)->child();
                child != nullptr && child->isWidgetType()) {
                watch_input(child);
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::TouchBegin:
            // Presses grant a new window; releases and moves do not. The event itself still goes
            // on to the page, because the base filter returns false.
            if (engine_ != nullptr) engine_->allow_new_window();
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

std::unique_ptr<QMenu> CWebView::make_context_menu() {
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("web_menu"));
    QAction* back = menu->addAction(QStringLiteral("后退"));
    back->setObjectName(QStringLiteral("web_back"));
    // The enabled states are those at the moment the menu is built; the handlers test engine_
    // again when triggered.
    back->setEnabled(engine_ != nullptr && engine_->can_go_back());
    connect(back, &QAction::triggered, this, [this] {
        if (engine_ != nullptr) engine_->go_back();
    });
    QAction* forward = menu->addAction(QStringLiteral("前进"));
    forward->setObjectName(QStringLiteral("web_forward"));
    forward->setEnabled(engine_ != nullptr && engine_->can_go_forward());
    connect(forward, &QAction::triggered, this, [this] {
        if (engine_ != nullptr) engine_->go_forward();
    });
    QAction* reload = menu->addAction(QStringLiteral("刷新"));
    reload->setObjectName(QStringLiteral("web_reload"));
    reload->setEnabled(engine_ != nullptr);
    connect(reload, &QAction::triggered, this, [this] {
        if (engine_ != nullptr) engine_->reload();
    });
    menu->addSeparator();
    QAction* outside = menu->addAction(QStringLiteral("在浏览器中打开"));
    outside->setObjectName(QStringLiteral("web_open_in_browser"));
    // Only web addresses go to the desktop's browser (open_web_link refuses the rest), and
    // only without the values that stay inside the program.
    const QUrl shown = outside_address();
    // The address is captured with the menu, so the action opens the page shown when the menu was
    // made, even if the view has moved on.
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

// Takes the shown address, has the private values removed and tests the result again, since what
// comes back must still be a web address. An invalid QUrl means there is nothing to open outside,
// which disables the menu action.
QUrl CWebView::outside_address() const {
    const QUrl shown = url();
    if (!is_web_address(shown)) return QUrl();
    std::vector<std::string> secrets;
    for (const QString& value : private_values_) secrets.push_back(value.toStdString());
    const std::optional<std::string> cleaned =
        address_without_secrets(shown.toString(QUrl::FullyEncoded).toStdString(), secrets);
    if (!cleaned) return QUrl();
    const QUrl outside(QString::fromStdString(*cleaned), QUrl::StrictMode);
    return is_web_address(outside) ? outside : QUrl();
}

void CWebView::set_failure_placeholder(const QString& text) {
    // The label is made once and starts hidden; later calls replace only its text.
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
    if (engine_ != nullptr) engine_->set_error_page_enabled(false);
}

void CWebView::set_script_object(const QString& name, QObject* object) {
    script_name_ = name;
    script_object_ = object;
    // Before the engine view exists the pair is only stored; ensure_view installs it.
    if (engine_ != nullptr) install_script_objects();
}

void CWebView::install_script_objects() {
    if (engine_ == nullptr || script_object_ == nullptr) return;
    engine_->install_script_object(script_name_, script_object_);
}

void CWebView::navigate(const QUrl& url) {
    ensure_view();
    if (engine_ != nullptr) engine_->load(url);
}

}  // namespace kemo
