#include "view/qt_translations.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTranslator>

namespace korvane::testing {
namespace {

// Takes back every translator a case installed, so the other suites see Qt as it starts.
struct TranslatorsRemoved {
    ~TranslatorsRemoved() {
        for (QTranslator* t : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
};

TEST(QtTranslations, FileDialogsAndButtonBoxesSpeakChineseOnceInstalled) {
    TranslatorsRemoved cleanup;
    ASSERT_EQ(view::install_qt_translation(*qApp), QString());

    // The file dialog's own labels, as its form asks for them (a dialog itself would start
    // Qt's file-system watcher thread for nothing).
    for (const char* english : {"Look in:", "File &name:", "Files of type:"}) {
        const QString text = QCoreApplication::translate("QFileDialog", english);
        EXPECT_NE(text, QString::fromUtf8(english));
        EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4e00; }))
            << text.toStdString();
    }

    QDialogButtonBox box(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    EXPECT_EQ(box.button(QDialogButtonBox::Save)->text(), QStringLiteral("保存"));
}

TEST(QtTranslations, AMissingTranslationIsNamedAndQtStaysAsItWas) {
    TranslatorsRemoved cleanup;
    const QString line = view::install_qt_translation(*qApp, {QStringLiteral("/nonexistent/translations")});
    EXPECT_TRUE(line.startsWith(QStringLiteral("⚠️ 未找到 Qt 的中文翻译"))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("/nonexistent/translations")));
    EXPECT_TRUE(qApp->findChildren<QTranslator*>().isEmpty());
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
}

}  // namespace
}  // namespace korvane::testing
