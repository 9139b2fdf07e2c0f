#pragma once
// The file and directory choosers behind the 选择 buttons of the settings fields.

#include <QString>

class QLineEdit;
class QWidget;

namespace korvane::view {

inline const QString kAllFilesFilter = QStringLiteral("所有文件 (*.*)");
inline const QString kExcelFilter = QStringLiteral("Excel 文件 (*.xlsx);;所有文件 (*.*)");
inline const QString kCsvFilter = QStringLiteral("CSV 文件 (*.csv);;所有文件 (*.*)");

// The folder a chooser opens in: the field's text when not empty, else the home directory.
QString chooser_start(const QLineEdit* line_edit);

// Modal "选择文件" dialog over `parent`; a picked file replaces the field's text, a cancel
// leaves it unchanged.
void select_file(QWidget* parent, QLineEdit* line_edit, const QString& file_filter = kAllFilesFilter);
// The same with a "选择目录" directory dialog.
void select_directory(QWidget* parent, QLineEdit* line_edit);

}  // namespace korvane::view
