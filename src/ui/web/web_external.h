#pragma once
// The script object of the left advertisement's page ("external"): the page of the web
// back end asks the panel for a height with setWebHeight and reads getAccount, which
// answers an empty text. Reached over Qt WebChannel; the page sees it as window.kemo
// (and on window.external) once the event "kemoready" has fired.
//
// A height is taken only while `allowed` says the page is one of the web back end, and
// only within 0..kMaxHeight pixels.

#include <QObject>
#include <QString>
#include <functional>

namespace kemo {

class CExternal : public QObject {
    Q_OBJECT
  public:
    static constexpr int kMaxHeight = 2000;

    CExternal(std::function<bool()> allowed, QObject* parent = nullptr);

    Q_INVOKABLE void setWebHeight(int height);
    Q_INVOKABLE QString getAccount() const { return {}; }

  signals:
    // The page asked for `height` pixels.
    void height_requested(int height);

  private:
    std::function<bool()> allowed_;
};

}  // namespace kemo
