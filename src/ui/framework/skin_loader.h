#pragma once
// Builds windows from the layout files of the skin (Qt Designer files compiled into the
// resources under ":/skin/"), creating our own controls for their class names, so a
// window with another layout file needs no new code. Controls are then found by name.

#include <QString>
#include <QUiLoader>
#include <QWidget>

namespace kemo {

class SkinLoader : public QUiLoader {
    Q_OBJECT
  public:
    explicit SkinLoader(QObject* parent = nullptr);

    // Class names the skin may use besides Qt's widgets: "CMessageListUI" (also
    // "MessageListUI"), "CRichLabel", "CRichButton" and "CWebView".
    QWidget* createWidget(const QString& class_name, QWidget* parent = nullptr,
                          const QString& name = QString()) override;
};

// The resource path of a layout: "main_frame.xml" and "main_frame" both name
// ":/skin/main_frame.ui".
QString layout_path(const QString& layout_name);

// Loads a layout into a new widget under `parent`; nullptr with `error` set when the file
// is missing or malformed.
QWidget* load_layout(const QString& layout_name, QWidget* parent = nullptr,
                     QString* error = nullptr);

// The control named `name` below `root`, of type T; nullptr when missing or of another type.
template <typename T = QWidget>
T* find_control(QWidget* root, const QString& name) {
    if (root == nullptr) return nullptr;
    if (root->objectName() == name) return qobject_cast<T*>(root);
    return root->findChild<T*>(name);
}

}  // namespace kemo
