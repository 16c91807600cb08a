/*
 * Runs a development server inside the test program and gives window tests the means to inspect
 * what the client shows. initTestCase() starts the server before it prepares the application and
 * installs two process-wide hooks, one recording prompts and one recording exit codes. init()
 * empties those records before each test function, while the server and its state carry on through
 * the whole class. The free functions read label text, count login messages and walk the
 * accessibility tree.
 */
#include "window_test_base.h"

#include <QRegularExpression>
#include <chrono>
#include <set>

#include "app/client_startup.h"
#include "clientcomm/response.h"
#include "clientcomm/sotp_vocabulary.h"
#include "dev_server.h"
#include "server_options.h"
#include "ui/framework/prompter.h"
#include "ui/main/main_frame.h"
#include "ui/widgets/rich_label.h"

namespace kemo {
namespace test {

const QString kIdleLoginCaption = QStringLiteral("{f 微软雅黑 14}{c #FFFFFF}登  录{/c}{/f}");

// A missing control, or one that is not a CRichLabel, gives the same empty string as an empty
// label.
QString label_text(MainFrame* frame, const char* name) {
    auto* label = qobject_cast<CRichLabel*>(frame->control(QString::fromLatin1(name)));
    return label != nullptr ? label->text() : QString();
}

QString checked_text(const char* label) {
    return QStringLiteral("{l}{i imagelist.checkbox.png 6 0}") + QString::fromUtf8(label) +
           QStringLiteral("{/l}");
}

QString unchecked_text(const char* label) {
    return QStringLiteral("{l}{x 21}") + QString::fromUtf8(label) + QStringLiteral("{/l}");
}

// City changes count only after a successful login: the sequence city change, login, city change
// leaves both counters at 1.
void LoginCounter::on_message(const IResponse& m) {
    if (m.is_open()) return;
    if (m.get_sign() == sign::kLogin && m.get_result() == result::kOk) ++logins;
    if (m.get_sign() == sign::kCityChange && logins > 0) ++city_counts;
}

// The accessible tree below `root` as screen readers walk it, depth first.
std::vector<QAccessibleInterface*> accessible_tree(QAccessibleInterface* root) {
    std::vector<QAccessibleInterface*> nodes{root};
    // The loop goes by index because push_back may move the vector's storage. Children join at the
    // end, so a root with children A and B yields root, A, B and only then A's children.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        for (int c = 0; c < nodes[i]->childCount(); ++c) {
            if (QAccessibleInterface* child = nodes[i]->child(c)) nodes.push_back(child);
        }
    }
    return nodes;
}

// The node of the control named `name`.
QAccessibleInterface* node_of(const std::vector<QAccessibleInterface*>& tree, const char* name) {
    for (QAccessibleInterface* node : tree) {
        // Some accessible nodes have no QObject behind them, so the pointer is tested first. If
        // several controls share the name, the first in tree order wins.
        if (node->object() != nullptr && node->object()->objectName() == QLatin1String(name)) {
            return node;
        }
    }
    return nullptr;
}

// Every control a person operates or reads carries a name without mark-up; returns the
// objects that do not.
QStringList unnamed_controls(const std::vector<QAccessibleInterface*>& tree) {
    static const std::set<QAccessible::Role> controls{
        QAccessible::PushButton,   QAccessible::CheckBox, QAccessible::RadioButton,
        QAccessible::EditableText, QAccessible::ComboBox, QAccessible::List,
        QAccessible::ListItem,     QAccessible::Tree,     QAccessible::PageTabList,
        QAccessible::Graphic};
    QStringList out;
    for (QAccessibleInterface* node : tree) {
        const QString name = node->text(QAccessible::Name);
        const bool is_control = controls.count(node->role()) > 0;
        // An opening brace anywhere counts as mark-up, but "<" only when a lower-case letter or
        // slash follows at once: "<b>" and "</b>" are caught, "a < b" is not.
        const bool has_markup = name.contains(QLatin1Char('{')) ||
                                name.contains(QRegularExpression(QStringLiteral("<[a-z/]")));
        // Mark-up is reported for a node of whatever role, an empty or blank name only for the
        // roles listed above.
        if ((is_control && name.trimmed().isEmpty()) || has_markup) {
            out << (node->object() != nullptr ? node->object()->objectName() : QString()) +
                       QStringLiteral(" role ") + QString::number(node->role()) +
                       QStringLiteral(" '") + name + QLatin1Char('\'');
        }
    }
    return out;
}

}  // namespace test

WindowTestBase::WindowTestBase() = default;
WindowTestBase::~WindowTestBase() = default;

// Returns the HTTP status, or 0 when no answer came at all, such as a failed connection or a
// timeout.
int WindowTestBase::admin(const char* path, const httplib::Params& params) {
    httplib::Client http("127.0.0.1", server_->http_port());
    http.set_default_headers({{"X-Kemo-Admin-Token", server_->admin_token()}});
    // A server busy with a flood, or slowed by a sanitizer, answers late, but answers.
    http.set_read_timeout(std::chrono::seconds(60));
    auto answer = http.Post(path, params);
    return answer ? answer->status : 0;
}

std::uint16_t WindowTestBase::sotp_port() const { return server_->sotp_port(); }
std::uint16_t WindowTestBase::probe_port() const { return server_->probe_port(); }
std::uint16_t WindowTestBase::http_port() const { return server_->http_port(); }
const std::string& WindowTestBase::admin_token() const { return server_->admin_token(); }
std::uint16_t WindowTestBase::partner_port() const { return server_->partner_port(); }

void WindowTestBase::initTestCase() {
    ServerOptions options;
    // Port 0 lets the system pick a free port, so test programs can run side by side; tests ask
    // the accessors above for the real numbers.
    options.sotp_port = 0;
    options.probe_port = 0;
    options.http_port = 0;
    options.partner_port = 0;
    options.history = 400;
    options.seed = 11;
    server_ = std::make_unique<DevServer>(options);
    server_->start();
    prepare_application();
    // Qt normally turns accessibility on when an assistive tool asks for it; here no such tool is
    // running.
    QAccessible::setActive(true);
    set_prompter(&prompter_);
    // Exit codes are collected instead of acted on, so a test can check that the program would
    // have ended.
    set_process_end([this](int code) { ended_.push_back(code); });
}

void WindowTestBase::cleanupTestCase() {
    // Both hooks refer to members of this object, so they are removed before it can be destroyed.
    set_prompter(nullptr);
    set_process_end(nullptr);
    server_->stop();
}

void WindowTestBase::init() {
    prompter_.shown.clear();
    ended_.clear();
}

}  // namespace kemo
