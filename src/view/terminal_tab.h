#pragma once
// Tab 终端窗口: the message log's text box and the 停止 button.

#include <QWidget>

class QPushButton;
class QTextEdit;

namespace korvane::view {

class TerminalTab : public QWidget {
    Q_OBJECT
public:
    explicit TerminalTab(QWidget* parent = nullptr);

    // Adds one message log entry as plain text: a line holding markup is shown as written.
    void append_line(const QString& line);

    QTextEdit* terminal_output;
    QPushButton* stop_button;
};

}  // namespace korvane::view
