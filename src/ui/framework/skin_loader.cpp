#include "ui/framework/skin_loader.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>

#include "ui/accessibility.h"
#include "ui/list/message_list.h"
#include "ui/web/web_view.h"
#include "ui/widgets/rich_button.h"
#include "ui/widgets/rich_label.h"

namespace kemo {
namespace {

QStringList g_library_paths;  // UI thread only: set aside while a loader is made

// The layouts use Qt's own widgets and the classes made below, never a designer plug-in.
// QUiLoader's constructor loads every plug-in of the "designer" folders below Qt's
// library paths, bringing in whatever they link (Qt's web view plug-in brings the whole
// web engine, its Quick plug-in Qt Quick and QML): the paths are out of sight while it
// runs, and back right after.
QObject* library_paths_set_aside(QObject* parent) {
    g_library_paths = QCoreApplication::libraryPaths();
    QCoreApplication::setLibraryPaths({});
    return parent;
}

// One loader serves every window: setting the library paths aside and back makes Qt
// look through every plug-in folder again (platforms, image formats...), which it did
// for each window built. It belongs to the application object.
SkinLoader& shared_loader() {
    static QPointer<SkinLoader> loader;
    if (loader.isNull()) loader = new SkinLoader(QCoreApplication::instance());
    return *loader;
}

}  // namespace

SkinLoader::SkinLoader(QObject* parent) : QUiLoader(library_paths_set_aside(parent)) {
    QCoreApplication::setLibraryPaths(g_library_paths);
    clearPluginPaths();
}

QWidget* SkinLoader::createWidget(const QString& class_name, QWidget* parent, const QString& name) {
    QWidget* widget = nullptr;
    if (class_name == QLatin1String("CMessageListUI") ||
        class_name == QLatin1String("MessageListUI")) {
        widget = new CMessageListUI(parent);
    } else if (class_name == QLatin1String("CRichLabel")) {
        widget = new CRichLabel(parent);
    } else if (class_name == QLatin1String("CRichButton")) {
        widget = new CRichButton(parent);
    } else if (class_name == QLatin1String("CWebView")) {
        widget = new CWebView(parent);
    } else {
        return QUiLoader::createWidget(class_name, parent, name);
    }
    widget->setObjectName(name);
    return widget;
}

QString layout_path(const QString& layout_name) {
    QString base = layout_name;
    if (base.endsWith(QLatin1String(".xml")) || base.endsWith(QLatin1String(".ui"))) {
        base.truncate(base.lastIndexOf(QLatin1Char('.')));
    }
    return QStringLiteral(":/skin/") + base + QStringLiteral(".ui");
}

QWidget* load_layout(const QString& layout_name, QWidget* parent, QString* error) {
    QFile file(layout_path(layout_name));
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("no layout ") + layout_name;
        return nullptr;
    }
    install_accessibility();  // every window of the skin is seen by screen readers too
    SkinLoader& loader = shared_loader();
    QWidget* widget = loader.load(&file, parent);
    if (widget == nullptr && error) *error = loader.errorString();
    return widget;
}

}  // namespace kemo
