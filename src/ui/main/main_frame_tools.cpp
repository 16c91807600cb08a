// The tool menu and the pages of the user and title menus: desktop programs started from
// the deployment settings, and pages of the web back end (or other web addresses the
// settings name) opened with the desktop's handler.
#include <QProcess>
#include <QStringList>

#include "platform/deployment_settings.h"
#include "ui/framework/prompter.h"
#include "ui/framework/web_link.h"
#include "ui/main/main_frame.h"
#include "ui/main/main_menus.h"
#include "ui/window_context.h"

namespace kemo {

void MainFrame::declare_tool_items() {
    const DeploymentSettings& settings = context_.deployment;
    menu_items_.on(QStringLiteral("menu_tool_calc"), [this] {
        start_desktop_program(context_.deployment.calculator_command, QStringLiteral("计算器"),
                              "calculator");
    });
    menu_items_.on(QStringLiteral("menu_tool_notepad"), [this] {
        start_desktop_program(context_.deployment.text_editor_command, QStringLiteral("记事本"),
                              "text_editor");
    });
    for (const QString& name : tool_page_items()) {
        if (auto address = settings.tool_page_address(name.toStdString())) {
            menu_items_.on(name, [this, page = *address] { open_configured_page(page); });
        } else {
            menu_items_.unavailable(name, QStringLiteral("未配置此页面"));
        }
    }
    const std::pair<const char*, std::string> pages[] = {
        {"menu_user_usercenter", settings.user_center_page},
        {"menu_user_website", settings.website_page},
        {"menu_title_help", settings.help_page},
    };
    for (const auto& [name, page] : pages) {
        const std::string address = settings.web_page_address(page);
        menu_items_.on(QString::fromLatin1(name),
                       [this, address] { open_configured_page(address); });
    }
}

void MainFrame::start_desktop_program(const std::vector<std::string>& command, const QString& what,
                                      const char* setting) {
    const auto explain = [&](const QString& why) {
        prompter().show_message(
            this, QStringLiteral("提示"),
            QStringLiteral("无法启动%1：%2\n请在配置文件的 [tools] %3 中设置要启动的程序。")
                .arg(what, why, QString::fromLatin1(setting)));
    };
    if (command.empty()) {
        explain(QStringLiteral("没有设置程序。"));
        return;
    }
    QStringList arguments;
    for (std::size_t i = 1; i < command.size(); ++i)
        arguments << QString::fromStdString(command[i]);
    const QString program = QString::fromStdString(command.front());
    // Detached: the program lives on its own; a program that is missing or cannot run
    // is reported at once, the window never waits for it.
    if (!QProcess::startDetached(program, arguments)) {
        explain(QStringLiteral("找不到或无法运行“%1”。").arg(program));
    }
}

void MainFrame::open_configured_page(const std::string& address) {
    const QString target = QString::fromStdString(address);
    if (!open_web_link(target)) {
        prompter().show_message(this, QStringLiteral("提示"),
                                QStringLiteral("无法打开网页：%1").arg(target));
    }
}

}  // namespace kemo
