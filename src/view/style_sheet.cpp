#include "view/style_sheet.h"

namespace korvane::view {

QString get_style_sheet() {
    return QStringLiteral(R"(
QPushButton, QLineEdit, QTextEdit, QCheckBox, QLabel, QComboBox, QGroupBox, QTableWidget {
    font-family: "Microsoft YaHei UI";
}
QMainWindow {
    background-color: #f5f5f5;
}
QTabBar::tab {
    font-family: "Microsoft YaHei UI", Verdana, sans-serif;
    width: 90px;
    height: 25px;
    font-size: 11pt;
    color: #ffffff;
    padding: 5px;
    border: 2px solid #fff;
    background-color: rgba(76, 175, 80, 0.8);
    border-top-left-radius: 10px;
    border-top-right-radius: 10px;
    margin-right: 2px;
}
QTabBar::tab:selected {
    font-size: 12pt;
    font-weight: bold;
    color: #ffffff;
    background-color: #45a049;
    border: 2px solid #45a049;
}
QTabWidget::pane {
    border: 2px solid #4CAF50;
    border-radius: 5px;
}
QPushButton {
    background-color: #4CAF50;
    color: #ffffff;
    border-radius: 5px;
    padding: 5px 10px;
    font-size: 10pt;
}
QPushButton:disabled {
    background-color: #9E9E9E;
    color: #cccccc;
}
QPushButton:hover {
    background-color: #45a049;
}
QPushButton:pressed {
    background-color: #388E3C;
}
QLineEdit {
    background-color: #ffffff;
    border: 1px solid #dddddd;
    padding: 5px;
    font-size: 10pt;
}
QTextEdit {
    background-color: #ffffff;
    border: 1px solid #dddddd;
    border-radius: 5px;
    padding: 5px;
    font-size: 9pt;
}
QCheckBox {
    font-size: 10pt;
    padding: 5px;
}
QLabel {
    font-size: 10pt;
    color: #333333;
    padding: 5px;
}
QComboBox {
    background-color: #ffffff;
    border: 1px solid #dddddd;
    border-radius: 5px;
    padding: 5px;
    font-size: 9pt;
}
QGroupBox {
    font-size: 10pt;
    font-weight: bold;
    border: 1px solid #4CAF50;
    border-radius: 5px;
    margin-top: 20px;
    padding: 10px;
}
QSpinBox {
    font-size: 10pt;
    background-color: #ffffff;
    border: 1px solid #dddddd;
    border-radius: 5px;
    padding: 5px;
}
QSpinBox::up-button, QSpinBox::down-button {
    width: 16px;
    border: none;
}
QSpinBox::up-arrow {
    image: none;
    width: 0;
    height: 0;
    border-left: 4px solid transparent;
    border-right: 4px solid transparent;
    border-bottom: 5px solid #4CAF50;
}
QSpinBox::down-arrow {
    image: none;
    width: 0;
    height: 0;
    border-left: 4px solid transparent;
    border-right: 4px solid transparent;
    border-top: 5px solid #4CAF50;
}
QTableWidget {
    background-color: #ffffff;
    border: 1px solid #dddddd;
    font-size: 9pt;
}
)");
}

}  // namespace korvane::view
