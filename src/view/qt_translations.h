#pragma once
// Qt's own texts (file dialogs, button boxes, context menus) in Chinese: Qt ships them in
// English and reads its translation only when the application installs it.

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace korvane::view {

// Where qtbase_zh_CN.qm is looked for: the program's own translations folder first (the
// Windows build ships it there), then Qt's installed translations.
QStringList qt_translation_folders();

// Installs Qt's zh_CN translation on the application. Empty when it was installed, else the
// line that says Qt's own texts stay English and where the file was looked for.
QString install_qt_translation(QCoreApplication& app, const QStringList& folders = qt_translation_folders());

}  // namespace korvane::view
