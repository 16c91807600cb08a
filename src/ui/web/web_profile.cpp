/*
 * Tracks the current WebProfile and makes its engine profile on first request. Constructing one
 * only records the folder and takes over g_current; current() then goes through it, or falls back
 * to the engine's default profile and notes that in g_default_used for current_made().
 */
#include "ui/web/web_profile.h"

#include <QDir>

#include "ui/web/web_engine_api.h"
#include "ui/web/web_engine_module.h"

namespace kemo {
namespace {

WebProfile* g_current = nullptr;  // touched on the UI thread only
bool g_default_used = false;

}  // namespace

WebProfile::WebProfile(const QString& folder) : folder_(QDir::cleanPath(folder)) {
    g_current = this;
}

WebProfile::~WebProfile() {
    // A newer WebProfile may have taken over g_current; it stays current.
    if (g_current == this) g_current = nullptr;
    // A profile_ exists only if the engine loaded, so this call returns that same engine.
    if (profile_ != nullptr) load_web_engine()->delete_profile(profile_);
}

QWebEngineProfile* WebProfile::profile() {
    if (profile_ != nullptr) return profile_;
    web_engine::Engine* engine = load_web_engine();
    if (engine == nullptr) return nullptr;
    profile_ = engine->make_profile(folder_);
    return profile_;
}

QWebEngineProfile* WebProfile::current() {
    if (g_current != nullptr) return g_current->profile();
    web_engine::Engine* engine = load_web_engine();
    if (engine == nullptr) return nullptr;
    g_default_used = true;
    return engine->default_profile();
}

bool WebProfile::current_made() {
    return g_current != nullptr ? g_current->profile_ != nullptr : g_default_used;
}

}  // namespace kemo
