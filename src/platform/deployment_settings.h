#pragma once
// Deployment values: what differs between installations and test set-ups rather than
// between users. Every value has a built-in default; an INI file named by the
// command-line option --config, or else by the environment variable KEMO_CONFIG,
// overrides any of them.
//
//   [database]
//   passphrase = ...      key of the local database file
//   [server]
//   addresses = 127.0.0.1,...   information servers probed first (dotted IPv4, by ",")
//   host_pattern = s%d.example  host names made by putting 1..host_count in for "%d"
//   host_count = 25
//   fallback_host = localhost   looked up when no server answers a probe
//   sotp_port = 8010            the SOTP connection
//   probe_port = 6299           the UDP probes
//   cipher_key = ...            the 16-byte payload key both ends share
//   [web]
//   host = 127.0.0.1            the web back end (host name, IPv4 or IPv6 address)
//   side_port = 8888            its side services, update check and web pages
//   report_port = 80            its crash-report upload
//   full_ad_page = /advfull.aspx   the full-size advertisement of the 连云港 windows
//   left_panel = true           the main window's web advertisement panel (false: none,
//                               the web engine is not started for it)
//   prepare_engine = true       start the web engine in the background once the main
//                               window is up, for accounts with applications (false:
//                               only when a page is first asked for)
//   user_center_page = /usercenter.aspx   the pages of the user menu ("个人中心",
//   website_page = /                      "官方网站") and of "帮助中心"
//   help_page = /help.aspx
//   [partner]
//   host = 127.0.0.1            the partner web server of the 扬州 fixed tabs
//   port = 3001
//   [update]
//   public_key = <64 hex digits>   the Ed25519 key update manifests must be signed with
//                               (empty, the default: the build's key, if it has one)
//   [tools]
//   calculator = gnome-calculator     programs of the tool menu: a program name or path,
//   text_editor = gnome-text-editor   then arguments, separated by blanks (no shell)
//   menu_tool_map = /tools/map.aspx   the eleven external pages of the tool menu, one
//   ...                               per item name (kToolMenuItems)
//
// A page address is either an http or https address, or a path beginning with "/" on
// the web back end (host and side_port): web_page_address() makes it whole.
//
// Adding a value: give it a member below (with its default) and one line in the field
// table of deployment_settings.cpp that names its section and key and parses it.
//
// Some values are secrets (the database passphrase). Nothing here prints or logs
// values, and errors name the file, line and key but never repeat a value.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ini_file.h"

namespace kemo {

// A settings file that cannot be read, cannot be parsed, or carries an unknown key or
// an unusable value. The message names the file and line.
class ConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct DeploymentSettings {
    // Passphrase of the local database file (its page encryption key). Must not be
    // empty. Changing it makes existing files unreadable; the open procedure then
    // keeps such a file aside and starts a new one.
    std::string database_passphrase = "518204736";

    // The information servers. The built-in list names this computer only: a
    // deployment's own servers come from its settings file.
    std::vector<std::string> server_addresses = {"127.0.0.1"};
    std::string server_host_pattern;
    int server_host_count = 25;
    std::string fallback_host = "localhost";
    std::uint16_t sotp_port = 8010;
    std::uint16_t probe_port = 6299;
    // Key of the SOTP payload cipher; the server uses the same one.
    std::string cipher_key = "k4rqwmpt7,hzxlan";

    // The web back end. The built-in host is this computer, like the server list.
    std::string web_host = "127.0.0.1";
    std::uint16_t web_side_port = 8888;
    std::uint16_t web_report_port = 80;
    // Shown for 8 s instead of the left advertisement by the 连云港 windows.
    std::string full_ad_page = "/advfull.aspx";
    // The left web advertisement panel of the main window.
    bool web_left_panel = true;
    // The web engine started after the login, before the first application is opened.
    bool web_prepare_engine = true;
    // "个人中心" and "官方网站" of the user menu, "帮助中心" of the title menu.
    std::string user_center_page = "/usercenter.aspx";
    std::string website_page = "/";
    std::string help_page = "/help.aspx";

    // The partner web server whose login page the 扬州 fixed tabs open.
    std::string partner_host = "127.0.0.1";
    std::uint16_t partner_port = 3001;

    // The public key (64 hex digits) of update manifests; empty: the one the program was
    // built with, if any. Without a key no update is ever installed.
    std::string update_public_key;

    // The desktop programs of "menu_tool_calc" and "menu_tool_notepad": the program
    // first, then its arguments.
    std::vector<std::string> calculator_command = {"gnome-calculator"};
    std::vector<std::string> text_editor_command = {"gnome-text-editor"};

    // The tool menu's external pages, by item name.
    struct ToolPage {
        std::string item;     // "menu_tool_map", ...
        std::string address;  // a page address (above)
        bool operator==(const ToolPage&) const = default;
    };
    static constexpr std::array<std::string_view, 11> kToolMenuItems = {
        "menu_tool_map",      "menu_tool_areacode", "menu_tool_phone",   "menu_tool_road",
        "menu_tool_mainroad", "menu_tool_train",    "menu_tool_ip",      "menu_tool_car",
        "menu_tool_calendar", "menu_tool_card",     "menu_tool_odograph"};
    std::vector<ToolPage> tool_pages = default_tool_pages();

    // "http://host:side_port" of the web back end (an IPv6 address in brackets).
    std::string web_side_base() const;
    // "http://host:report_port" of the web back end.
    std::string web_report_base() const;
    // "http://host:port" of the partner web server.
    std::string partner_base() const;
    // A page address made whole: a path is put after web_side_base(), an address
    // stays as it is.
    std::string web_page_address(std::string_view page) const;
    // The whole address of a tool menu item's page; nothing for another name.
    std::optional<std::string> tool_page_address(std::string_view item) const;
    // The built-in tool pages: "/tools/<name>.aspx" on the web back end for
    // "menu_tool_<name>".
    static std::vector<ToolPage> default_tool_pages();

    // The environment variable that names a settings file when --config is not given.
    static constexpr const char* kConfigEnvironmentVariable = "KEMO_CONFIG";

    // Built-in defaults overridden by the entries of `ini`. Throws ConfigError.
    static DeploymentSettings from_ini(const IniFile& ini);
    // Built-in defaults overridden by the file at `path`. Throws ConfigError.
    static DeploymentSettings from_file(const std::filesystem::path& path);
    // The settings of this run: the file of `config_option` (the --config value) when
    // given, else the file named by KEMO_CONFIG when set and not empty, else the
    // built-in defaults. Throws ConfigError.
    static DeploymentSettings load(const std::optional<std::filesystem::path>& config_option);
};

}  // namespace kemo
