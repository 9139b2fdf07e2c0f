#include "view/qt_translations.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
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

    QFileDialog dialog(nullptr, QStringLiteral("选择文件"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const auto* look_in = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(look_in, nullptr);
    EXPECT_NE(look_in->text(), QStringLiteral("Look in:"));
    EXPECT_TRUE(look_in->text().contains(QChar(0x67e5)) || look_in->text().contains(QChar(0x4f4d)))
        << look_in->text().toStdString();  // 查找范围 / 位置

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
