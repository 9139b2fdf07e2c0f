#include "view/file_choosers.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>

namespace korvane::view {

QString chooser_start(const QLineEdit* line_edit) {
    const QString text = line_edit->text();
    return text.isEmpty() ? QDir::homePath() : text;
}

void select_file(QWidget* parent, QLineEdit* line_edit, const QString& file_filter) {
    const QString path =
        QFileDialog::getOpenFileName(parent, QStringLiteral("选择文件"), chooser_start(line_edit), file_filter);
    if (!path.isEmpty()) line_edit->setText(path);
}

void select_directory(QWidget* parent, QLineEdit* line_edit) {
    const QString path =
        QFileDialog::getExistingDirectory(parent, QStringLiteral("选择目录"), chooser_start(line_edit));
    if (!path.isEmpty()) line_edit->setText(path);
}

}  // namespace korvane::view
