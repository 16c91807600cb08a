#pragma once
// The font faces the settings window offers, and how a stored face becomes one this
// machine can draw.
//
// The list holds the installed families that can show Simplified Chinese, in the order
// the font system gives them, filled once per process (the first settings window). The
// built-in faces "宋体", "微软雅黑" and "黑体" are Windows fonts: where they are not
// installed, a stored face maps to the installed Chinese family the renderer falls back
// to (WenQuanYi Micro Hei where present), both in the lists and in what is painted.

#include <QString>
#include <QStringList>

namespace kemo {

// The settings window's font list (see above); filled on first use.
const QStringList& chinese_font_list();

// True when a family of exactly this name is installed; false for an empty name.
bool is_font_installed(const QString& face);

// `face` when it is installed, else the installed Chinese family that is drawn instead.
QString installed_face(const QString& face);

}  // namespace kemo
