// Inside the web engine module: the Engine of web_engine_api.h and the entry point the
// program looks up after loading the module.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include "ui/web/engine_view.h"
#include "ui/web/web_engine_api.h"

namespace kemo::web_engine {
namespace {

// The pages are advertisements and the service's web applications: a small cache does.
constexpr int kHttpCacheBytes = 32 * 1024 * 1024;

void on_download(QWebEngineDownloadRequest* download, const SaveChooser& choose) {
    const QString suggested =
        QDir(download->downloadDirectory()).filePath(download->downloadFileName());
    const QString path = choose ? choose(QApplication::activeWindow(), suggested) : QString();
    if (path.isEmpty()) {
        download->cancel();
        return;
    }
    const QFileInfo target(path);
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    download->accept();
}

class EngineOfModule : public Engine {
  public:
    QWebEngineProfile* make_profile(const QString& folder) override {
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A storage name makes it a disk profile; the paths put everything in our folder.
        auto* profile = new QWebEngineProfile(QStringLiteral("KemoClient"));
        profile->setPersistentStoragePath(folder);
        profile->setCachePath(folder + QStringLiteral("/Cache"));
        profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
        profile->setHttpCacheMaximumSize(kHttpCacheBytes);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
        profile->setSpellCheckEnabled(false);
        return profile;
    }

    void delete_profile(QWebEngineProfile* profile) override {
        // The warm page uses the profile: it goes first, even when only its deletion is
        // pending (the event loop may not run again before the profile goes).
        for (QPointer<QWebEnginePage>* page : {&warm_page_, &freed_page_}) {
            if (*page != nullptr && (*page)->profile() == profile) delete page->data();
        }
        delete profile;
    }

    QWebEngineProfile* default_profile() override { return QWebEngineProfile::defaultProfile(); }

    void watch_downloads(QWebEngineProfile* profile, SaveChooser choose) override {
        static const char* const kWatched = "kemo_downloads_watched";
        if (profile == nullptr || profile->property(kWatched).toBool()) return;
        profile->setProperty(kWatched, true);
        QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                         [choose = std::move(choose)](QWebEngineDownloadRequest* download) {
                             on_download(download, choose);
                         });
    }

    std::unique_ptr<EngineView> make_view(QWidget* parent, QWebEngineProfile* profile,
                                          PageHooks hooks) override {
        auto view = std::make_unique<EngineViewOfPage>(parent, profile, std::move(hooks));
        // The warm page keeps the engine's processes up until the first page of a view has
        // arrived.
        if (warm_page_ != nullptr) {
            QObject::connect(
                view->view()->page(), &QWebEnginePage::loadFinished, warm_page_,
                [this] { free_warm_page(); }, Qt::SingleShotConnection);
        }
        return view;
    }

    void warm_up(QWebEngineProfile* profile) override {
        if (warmed_ || profile == nullptr) return;
        warmed_ = true;
        warm_page_ = new QWebEnginePage(profile, profile);
        warm_page_->load(QUrl(QStringLiteral("about:blank")));
    }

    bool warmed_up() const override { return warmed_; }

    void free_warm_page() override {
        if (warm_page_ != nullptr) warm_page_->deleteLater();
        freed_page_ = warm_page_;
        warm_page_ = nullptr;
    }

  private:
    bool warmed_ = false;
    QPointer<QWebEnginePage> warm_page_;
    QPointer<QWebEnginePage> freed_page_;  // deleteLater() pending
};

}  // namespace
}  // namespace kemo::web_engine

extern "C" __attribute__((visibility("default"))) kemo::web_engine::Engine* kemo_web_engine_entry(
    int api_version) {
    if (api_version != kemo::web_engine::kApiVersion) return nullptr;
    static kemo::web_engine::EngineOfModule engine;
    return &engine;
}
