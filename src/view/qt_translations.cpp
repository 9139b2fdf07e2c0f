#include "view/qt_translations.h"

#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace korvane::view {

QStringList qt_translation_folders() {
    return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
            QLibraryInfo::location(QLibraryInfo::TranslationsPath)};
}

QString install_qt_translation(QCoreApplication& app, const QStringList& folders) {
    for (const QString& folder : folders) {
        // Owned by the application: it reads the translation for as long as it runs.
        auto* translator = new QTranslator(&app);
        if (translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
            app.installTranslator(translator);
            return {};
        }
        delete translator;
    }
    return QStringLiteral("⚠️ 未找到 Qt 的中文翻译 qtbase_zh_CN.qm（查找了 %1），文件对话框等 Qt 自带的文字将显示为英文。")
        .arg(folders.join(QStringLiteral("、")));
}

}  // namespace korvane::view
