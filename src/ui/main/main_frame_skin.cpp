// The main window's skins: applying a skin package (picture, panel transparencies,
// colour, link and tip), the cross-fade of the background (timer 201), the tip's time
// (timer 203), the skin picker and the skin kept between runs.
#include <QLayout>
#include <QPalette>
#include <QUrl>
#include <algorithm>
#include <optional>
#include <string>

#include "db/cppsqlite3_exception.h"
#include "db/skin_choice.h"
#include "info/markup.h"
#include "ui/framework/skin_loader.h"
#include "ui/framework/web_link.h"
#include "ui/framework/window_timers.h"
#include "ui/main/main_frame.h"
#include "ui/skins/skin_background.h"
#include "ui/skins/skin_follower.h"
#include "ui/skins/skin_picture_loader.h"
#include "ui/widgets/rich_label.h"
#include "ui/window_context.h"

namespace kemo {
namespace {

constexpr int kFadeMs = 50;
constexpr int kTipMs = 15000;
constexpr int kFadeStep = 50;

// The built-in skin: the default picture, opaque panels of the default look.
LoadedSkin built_in_skin() {
    LoadedSkin skin;
    skin.picture = skin_picture_name(0);
    skin.config.leftalpha = 235;
    skin.config.rightalpha = 255;
    skin.config.color = 0xFFF4F7FBu;
    return skin;
}

void set_panel_alpha(QWidget* panel, int alpha, QRgb rgb_source, bool keep_rgb) {
    if (panel == nullptr) return;
    QPalette palette = panel->palette();
    const QRgb current = palette.color(QPalette::Window).rgba();
    const QRgb rgb = (keep_rgb ? current : rgb_source) & 0x00FFFFFFu;
    palette.setColor(QPalette::Window, QColor::fromRgba((QRgb(alpha) << 24) | rgb));
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
}

// The skin's link: its caption as written, a link only to a web address (a package names
// any target it likes; the desktop's handler gets web addresses only).
std::string skin_link_markup(const SkinConfig& config) {
    if (config.text.empty()) return {};
    std::string markup;
    const QUrl target = web_link_url(QString::fromStdString(config.url));
    // Encoded, the address has no brace or blank that could end the tag.
    if (target.isValid()) markup += "{a " + target.toString(QUrl::FullyEncoded).toStdString() + "}";
    append_markup_literal(markup, config.text);
    if (target.isValid()) markup += "{/a}";
    return markup;
}

}  // namespace

void MainFrame::apply_skin_look(const SkinConfig& config) {
    set_panel_alpha(control(QStringLiteral("leftpanel")), config.leftalpha, config.color, false);
    set_panel_alpha(control(profile_.settings_panel), config.rightalpha, 0, true);
    if (isWindow()) {
        const int alpha = std::clamp(config.mainalpha, SkinConfig::kMinMainAlpha, 255);
        setWindowOpacity(alpha / 255.0);
    }
    if (QWidget* bg = control(QStringLiteral("bg"))) {
        SkinBackground::attach(bg)->set_colour(config.color);
    }
}

void MainFrame::start_skins() {
    if (auto* link = find_control<CRichLabel>(root_, QStringLiteral("skinlink"))) {
        connect(link, &CRichLabel::link_clicked, this,
                [](int, const QString& target) { open_web_link(target); });
    }
    if (QWidget* bg = control(QStringLiteral("bg"))) {
        SkinBackground* background = SkinBackground::attach(bg);
        background->set_picture(background_image_);
        background->set_opacity(255);
    }
    // The panels of the built-in skin until a package is applied.
    apply_skin_look(built_in_skin().config);
    int stored = 0;
    try {
        stored = SkinChoice(context_.db).stored().value_or(0);
    } catch (const CppSQLite3Exception&) {
        // No choice readable: the built-in skin.
    }
    if (stored > 0) apply_skin(stored);
}

bool MainFrame::apply_skin(int number) {
    if (number == skin_number_ || number < 0) return false;
    std::optional<LoadedSkin> loaded = number == 0
                                           ? std::optional<LoadedSkin>(built_in_skin())
                                           : load_skin(skin_folder(context_.data_folder), number);
    if (!loaded) return false;  // the current skin stays
    const SkinConfig& config = loaded->config;
    skin_number_ = number;
    if (auto* link = find_control<CRichLabel>(root_, QStringLiteral("skinlink"))) {
        link->setText(QString::fromStdString(skin_link_markup(config)));
        link->setVisible(!config.text.empty());
    }
    apply_skin_look(config);
    next_background_ = loaded->picture;
    context_.skin = SkinValues{number, config.color, loaded->picture};
    skin_follower_->notify(context_.skin);
    skin_fade_ = -255;
    timers_->start(kSkinFadeTimer, kFadeMs);
    // The package's description, as written.
    std::string desc_markup;
    append_markup_literal(desc_markup, config.desc);
    const QString desc = QString::fromStdString(desc_markup);
    if (auto* tip_text = find_control<CRichLabel>(root_, QStringLiteral("tiptext"))) {
        tip_text->setText(desc);
    }
    QWidget* tip = control(QStringLiteral("texturetip"));
    if (auto* tip_label = qobject_cast<CRichLabel*>(tip)) tip_label->setText(desc);
    if (!desc.isEmpty() && tip != nullptr) {
        tip->setAttribute(Qt::WA_StyledBackground);  // the tip's face from the style sheet
        tip->show();
        place_skin_tip();
        timers_->start(kSkinTipTimer, kTipMs);
    }
    return true;
}

void MainFrame::place_skin_tip() {
    QWidget* tip = control(QStringLiteral("texturetip"));
    QWidget* button = control(QStringLiteral("skinbtn"));
    if (tip == nullptr || tip->isHidden() || button == nullptr || tip->parentWidget() == nullptr)
        return;
    // The skin link beside the button may just have appeared: its row is laid out first.
    if (QWidget* row = button->parentWidget(); row != nullptr && row->layout() != nullptr)
        row->layout()->activate();
    // 10 pixels below the skin button, right-aligned with it.
    tip->adjustSize();
    tip->resize(tip->size() + QSize(18, 10));  // room around the text
    const QPoint below =
        button->mapTo(tip->parentWidget(), QPoint(button->width(), button->height() + 10));
    tip->move(below.x() - tip->width(), below.y());
    tip->raise();
}

void MainFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place_skin_tip();  // the button moves with the window's width
}

void MainFrame::skin_timer(int id) {
    if (id == kSkinTipTimer) {
        timers_->stop(kSkinTipTimer);
        if (QWidget* tip = control(QStringLiteral("texturetip"))) tip->hide();
        return;
    }
    SkinBackground* background = SkinBackground::of(control(QStringLiteral("bg")));
    if (skin_fade_ < 0) {
        skin_fade_ += kFadeStep;
        if (skin_fade_ <= -155) {
            if (background != nullptr) background->set_opacity(-skin_fade_);
        } else {
            background_image_ = next_background_;
            skin_fade_ = 205;
            if (background != nullptr) {
                background->set_picture(background_image_);
                background->set_opacity(skin_fade_);
            }
        }
        return;
    }
    skin_fade_ = std::min(skin_fade_ + kFadeStep, 255);
    timers_->stop(kSkinFadeTimer);
    if (background != nullptr) background->set_opacity(skin_fade_);
}

void MainFrame::choose_skin(int number) {
    try {
        SkinChoice(context_.db).store(number);
    } catch (const CppSQLite3Exception&) {
        // Not kept for the next start; applied all the same.
    }
    apply_skin(number);
}

}  // namespace kemo
