// The main window's application events: what it does with each code posted to it by the
// server-message handler, the side services and the other windows.
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

#include "clientcomm/i_client.h"
#include "clientcomm/sotp_vocabulary.h"
#include "db/cppsqlite3_exception.h"
#include "db/display_defaults.h"
#include "db/display_settings.h"
#include "db/highlight_keyword_store.h"
#include "db/option_switches.h"
#include "info/markup.h"
#include "platform/restart_marker.h"
#include "text/split_keywords.h"
#include "ui/framework/app_event.h"
#include "ui/framework/prompter.h"
#include "ui/framework/skin_loader.h"
#include "ui/list/list_feed.h"
#include "ui/list/message_element.h"
#include "ui/list/message_list.h"
#include "ui/login/login_dialog.h"
#include "ui/main/main_frame.h"
#include "ui/main/main_frame_codes.h"
#include "ui/main/side_content.h"
#include "ui/settings/font_choices.h"
#include "ui/skins/skin_background.h"
#include "ui/window_context.h"

namespace kemo {
namespace {

const QString kCaption = QStringLiteral("提示");

QString counter_text(int count) {
    return QStringLiteral("{f 微软雅黑 13}共%1条信息{/f}").arg(count);
}
QString search_counter_text(int count) {
    return QStringLiteral("{f 微软雅黑 13} 共%1条信息{/f}").arg(count);
}

std::uint32_t rgb(int value) { return static_cast<std::uint32_t>(value) & 0xFFFFFFu; }

RowPtr take_row(AppEvent& event) { return event.take_payload<CMessageElementUI, RowRelease>(); }

}  // namespace

void MainFrame::take_messages() {
    // A bounded number at a time, so that input and painting go on during a flood; what
    // is left is taken after them. One at a time, in order, even when a handler runs a
    // nested event loop (a message box) that takes the next ones.
    constexpr int kAtATime = 200;
    QPointer<MainFrame> self(this);
    for (int i = 0; i < kAtATime; ++i) {
        std::unique_ptr<AppEvent> event = messages_.take();
        if (event == nullptr) return;
        QCoreApplication::sendEvent(this, event.get());
        if (self == nullptr) return;
    }
    post_app_event(this, main_code::kMailbox);
}

void MainFrame::route_events() {
    using namespace main_code;
    dispatcher_ = new AppEventDispatcher(this);
    dispatcher_->on(kMailbox, [this](AppEvent&) { take_messages(); });
    dispatcher_->on(kApplyDisplaySettings, [this](AppEvent&) { apply_display_settings(); });
    dispatcher_->on(kHighlightKeywords, [this](AppEvent&) { read_highlight_keywords(); });
    // Live rows go to "Master", except in its search mode (where "Master" shows searches),
    // when it shows a search result; a row that is not placed is freed with its event.
    dispatcher_->on(kPlaceLive, [this](AppEvent& e) {
        if (live_feed_ != nullptr && !search_mode_) live_feed_->place(take_row(e));
    });
    dispatcher_->on(kAppendLive, [this](AppEvent& e) {
        if (live_feed_ == nullptr || search_mode_) return;
        if (!live_feed_->append(take_row(e))) return;
        ++live_count_;
        update_live_counter();
    });
    dispatcher_->on(kPlaceSearch, [this](AppEvent& e) {
        if (search_feed_ != nullptr && (!profile_.master_shows_searches || search_mode_)) {
            search_feed_->place(take_row(e));
        }
    });
    dispatcher_->on(kAppendSearch, [this](AppEvent& e) {
        if (search_feed_ == nullptr || (profile_.master_shows_searches && !search_mode_)) return;
        RowPtr row = take_row(e);
        const std::string message = row != nullptr ? row->record.Message : std::string();
        if (!search_feed_->append(std::move(row))) return;
        live_match(message);
        ++search_count_;
        set_label(profile_.search_counter, search_counter_text(search_count_));
        if (profile_.search_arrival_sound && sound_switch_ == 1) arrival_sound_.play();
    });
    dispatcher_->on(kLiveCount, [this](AppEvent& e) {
        live_count_ = static_cast<int>(e.value());
        if (profile_.master_shows_searches) {
            search_mode_ = false;
            if (master_ != nullptr) master_->set_keywords({});
        }
        if (profile_.scaled_live_counter) {
            scaling_ =
                CountScaling::decide(cities_, reference_city_, context_.client.current_city());
        }
        if (live_feed_ != nullptr) live_feed_->begin(live_count_);
        update_live_counter();
        update_city_label();
    });
    dispatcher_->on(kSearchCount, [this](AppEvent& e) {
        search_count_ = static_cast<int>(e.value());
        if (profile_.master_shows_searches) search_mode_ = true;
        if (profile_.search_panel) {
            if (auto* b = find_control<QPushButton>(root_, QStringLiteral("searchscrollbtn")))
                b->setText(QStringLiteral("停止滚动"));
        }
        if (search_feed_ != nullptr) search_feed_->begin(search_count_);
        set_label(profile_.search_counter, search_counter_text(search_count_));
    });
    dispatcher_->on(kLoggedInElsewhere, [this](AppEvent&) {
        forced_offline(QStringLiteral("您的帐号已在别处登录，您被迫下线！"));
    });
    dispatcher_->on(kServerLogout, [this](AppEvent& e) {
        auto reason = e.take_payload<std::string>();
        forced_offline(reason != nullptr ? QString::fromStdString(*reason) : QString());
    });
    dispatcher_->on(kReloginWindow, [this](AppEvent&) { open_relogin_window(); });
    dispatcher_->on(kServiceNotice, [this](AppEvent&) {
        const auto [title, content] = messages_.service_notice();
        context_.navigator.open_notice_popup(this, title, content);
    });
    route_send_events();
    dispatcher_->on(kPublishResult, [this](AppEvent& e) {
        context_.navigator.open_publish_result_popup(this, static_cast<int>(e.value()));
    });
    dispatcher_->on(kSearchHeader, [this](AppEvent&) {
        if (profile_.master_shows_searches) search_mode_ = true;
        refresh_search_header(QString());
    });
    dispatcher_->on(kHistoryManager,
                    [this](AppEvent&) { context_.navigator.open_search_history_manager(this); });
    side_->route(*dispatcher_);
    dispatcher_->on(kUpdateReady, [this](AppEvent&) {
        // Only while the updater still waits for this client (it is started again if it
        // has ended); otherwise there is nothing to restart for.
        if (!context_.update->keep_updater_waiting()) return;
        prompter().show_message(this, kCaption,
                                QStringLiteral("发现有新版本的客户端，软件将立即升级并重启！"));
        // Without the marker the new version is still installed when the program ends;
        // it only does not start again by itself.
        write_restart_marker(context_.data_folder, context_.update->restart_arguments());
        context_.client.stop();
        close();
    });
    dispatcher_->on(kReloginResult,
                    [this](AppEvent& e) { relogin_result(static_cast<int>(e.value())); });
}

void MainFrame::read_highlight_keywords() {
    if (master_ == nullptr) return;
    std::vector<std::string> keywords;
    try {
        keywords = HighlightKeywordStore(context_.db).highlight_words();
    } catch (const CppSQLite3Exception&) {
        // Unreadable: no highlighting rather than no window.
    }
    master_->set_keywords(std::move(keywords));
}

void MainFrame::update_live_counter() {
    const int shown = profile_.scaled_live_counter ? scaling_.apply(live_count_) : live_count_;
    set_label(profile_.live_counter, counter_text(shown));
}

void MainFrame::update_city_label() {
    const std::string city = context_.client.current_city();
    set_label(profile_.city_label,
              QStringLiteral("{f 微软雅黑 13}%1(%2){/f}")
                  .arg(QString::fromStdString(city),
                       QString::fromStdString(std::string(cities_.get_area_code(city)))));
}

void MainFrame::apply_display_settings() {
    namespace defaults = display_defaults;
    DisplaySettings settings = DisplaySettings::main_window_defaults();
    try {
        settings = DisplaySettings::read_or(context_.db, settings);
    } catch (const CppSQLite3Exception&) {
        // The defaults.
    }
    // A face that is not installed gives way to "黑体", which in turn is drawn with the
    // installed Chinese face that stands in for it (the Windows faces are not installed
    // here). The style goes by the stored face: "宋体" rows are bold wherever they are.
    const QString stored = QString::fromStdString(settings.font);
    const std::string font =
        (is_font_installed(stored)
             ? stored
             : installed_face(QString::fromUtf8(defaults::kMissingFontFace.data(),
                                                qsizetype(defaults::kMissingFontFace.size()))))
            .toStdString();
    const char* style = settings.font == defaults::kBoldListFontFace ? "bold" : "";
    for (CMessageListUI* list : {master_, search_}) {
        if (list == nullptr) continue;
        list->set_font(font, style, settings.fontsize);
        list->set_back_color(defaults::kOpaque | rgb(settings.backcolor2));
        list->set_text_color(rgb(settings.msgcolor));
        list->set_keyword_color(rgb(settings.kwcolor));
        list->set_tel_color(rgb(settings.telcolor));
        list->set_front_color(rgb(settings.frontcolor));
        list->set_tail_color(rgb(settings.tailcolor));
        list->update();
    }
    if (QWidget* w = control(profile_.settings_panel)) {
        QPalette palette = w->palette();
        const QRgb current = palette.color(QPalette::Window).rgba();
        palette.setColor(QPalette::Window,
                         QColor::fromRgba((current & defaults::kOpaque) | rgb(settings.backcolor)));
        w->setPalette(palette);
        w->setAutoFillBackground(true);
    }
}

void MainFrame::forced_offline(const QString& text) {
    context_.client.stop();
    prompter().show_message(this, QStringLiteral("下线通知"), text);
    end_process_now(0);
}

void MainFrame::relogin_result(int code) {
    if (code == result::kOk) {
        if (profile_.own_frame) {
            set_label(QStringLiteral("txtusername"),
                      QString::fromStdString(context_.client.get_account()), false);
        }
        return;
    }
    // A login window that is open shows its own message for this answer: one box per
    // failure.
    if (login_window_open()) return;
    QString caption = kCaption;
    QString text;
    if (code == result::kServerError) {
        const std::string server_text = messages_.server_message();
        caption = QStringLiteral("错误");
        text = server_text.empty() ? QStringLiteral("服务器错误！")
                                   : QString::fromStdString(server_text);
    } else if (code == result::kAlreadyLoggedIn) {
        text = QStringLiteral("此帐号已登录！");
    } else if (code == result::kWrongPassword) {
        text = QStringLiteral("用户名或密码错误！");
    } else if (code == result::kLocked) {
        text = QStringLiteral("您登录的用户已被锁定！");
    } else {
        text = QStringLiteral("自动登录失败（错误代码：%1），请重新登录。").arg(code);
    }
    prompter().show_message(this, caption, text);
    // The session is stopped: the way back is the login window, never a silent window.
    post_app_event(this, main_code::kReloginWindow);
}

void MainFrame::open_relogin_window() {
    if (!profile_.own_frame || relogin_ != nullptr) return;
    QWidget* bg = control(QStringLiteral("bg"));
    if (bg == nullptr) return;
    // The skin's picture and colour, when "bg" shows a package's picture.
    const SkinBackground* background = SkinBackground::of(bg);
    const QString image = skin_number_ > 0 ? background_image_ : QString();
    const std::uint32_t colour =
        background != nullptr ? background->colour() : bg->palette().color(QPalette::Window).rgba();
    LoginDialog* dialog = context_.navigator.open_relogin(this, image, colour);
    // A new main window replaces this one: this one lets go of the session first, so that
    // the new window alone gets the line count and the pages of its city.
    connect(dialog, &LoginDialog::main_window_opening, this, [this] { messages_.detach(); });
    connect(dialog, &LoginDialog::main_window_opened, this, [this] { close(); });
    relogin_ = dialog;
}

}  // namespace kemo

namespace kemo {

void MainFrame::refresh_search_header(const QString& text) {
    IClient& client = context_.client;
    if (profile_.search_panel) {
        if (QWidget* panel = control(QStringLiteral("searchpanle"))) panel->show();
        messages_.set_search_panel_visible(true);
    }
    const std::string key1 = client.last_search_key1();
    const std::string key2 = client.last_search_key2();
    std::string header;
    if (!text.isEmpty()) {
        append_markup_literal(header, text.toStdString());
    } else {
        // 在[广州]中搜索即时信息[钢材|木材]+[]: the words come from the user, so they are
        // written literally.
        const std::string city = client.last_search_city();
        std::string words = "在[";
        words += city.empty() ? "全国]-[" + client.get_default_city() : city;
        words += "]中搜索";
        const int type = client.last_search_type();
        words += type == notice_type::kCargo    ? "货源信息["
                 : type == notice_type::kTrucks ? "车源信息["
                                                : "即时信息[";
        words += key1 + "]+[" + key2 + "]";
        append_markup_literal(header, words);
    }
    set_label(profile_.search_header, QString::fromStdString(header), false);
    // The search's words are highlighted in its list, and notices of the service too.
    std::vector<std::string> words = split_keywords(key1, "|");
    for (std::string& word : split_keywords(key2, "+")) words.push_back(std::move(word));
    words.push_back("公告");
    if (CMessageListUI* list = profile_.master_shows_searches ? master_ : search_)
        list->set_keywords(words);
    auto* quick = find_control<QLineEdit>(root_, QStringLiteral("stsearchedt"));
    if (quick != nullptr && !key1.empty()) {
        quick->setText(QString::fromStdString(key1).replace(QLatin1Char('|'), QLatin1Char(' ')));
        try {
            QWidget* panel = control(QStringLiteral("searchpanle"));
            OptionSwitches(context_.db)
                .set(setting2::kShowSearchPanel, panel != nullptr && !panel->isHidden());
        } catch (const CppSQLite3Exception&) {
            // Remembering the panel is a convenience.
        }
    }
}

}  // namespace kemo
