#include "ui/web/web_downloads.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

namespace kemo {
namespace {

SavePathChooser& chooser() {
    static SavePathChooser c;  // UI thread only
    return c;
}

QString ask_with_dialog(QWidget* owner, const QString& suggested) {
    return QFileDialog::getSaveFileName(owner, QStringLiteral("保存文件"), suggested);
}

void on_download(QWebEngineDownloadRequest* download) {
    const QString suggested =
        QDir(download->downloadDirectory()).filePath(download->downloadFileName());
    QWidget* owner = QApplication::activeWindow();
    const QString path =
        chooser() ? chooser()(owner, suggested) : ask_with_dialog(owner, suggested);
    if (path.isEmpty()) {
        download->cancel();
        return;
    }
    const QFileInfo target(path);
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    download->accept();
}

}  // namespace

void set_save_path_chooser(SavePathChooser replacement) { chooser() = std::move(replacement); }

void watch_downloads(QWebEngineProfile* profile) {
    static const char* const kWatched = "kemo_downloads_watched";
    if (profile == nullptr || profile->property(kWatched).toBool()) return;
    profile->setProperty(kWatched, true);
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile, &on_download);
}

}  // namespace kemo
