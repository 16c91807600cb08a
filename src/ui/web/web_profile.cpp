#include "ui/web/web_profile.h"

#include <QDir>
#include <QFile>
#include <QWebEngineProfile>

namespace kemo {
namespace {

WebProfile* g_current = nullptr;  // touched on the UI thread only

// The pages are advertisements and the service's web applications: a small cache does.
constexpr int kHttpCacheBytes = 32 * 1024 * 1024;

}  // namespace

WebProfile::WebProfile(const QString& folder) : folder_(QDir::cleanPath(folder)) {
    g_current = this;
}

WebProfile::~WebProfile() {
    if (g_current == this) g_current = nullptr;
}

QWebEngineProfile* WebProfile::profile() {
    if (profile_ != nullptr) return profile_.get();
    QDir().mkpath(folder_);
    QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A storage name makes it a disk profile; the paths put everything in our folder.
    profile_ = std::make_unique<QWebEngineProfile>(QStringLiteral("KemoClient"));
    profile_->setPersistentStoragePath(folder_);
    profile_->setCachePath(folder_ + QStringLiteral("/Cache"));
    profile_->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    profile_->setHttpCacheMaximumSize(kHttpCacheBytes);
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    profile_->setSpellCheckEnabled(false);
    return profile_.get();
}

QWebEngineProfile* WebProfile::current() {
    return g_current != nullptr ? g_current->profile() : QWebEngineProfile::defaultProfile();
}

}  // namespace kemo
