#pragma once
// Tab 终端窗口: the message log's text box and the 停止 button.

#include <QWidget>
#include <vector>

#include "utils/core/line_folding.h"

class QPushButton;
class QTextEdit;

namespace korvane::view {

class TerminalTab : public QWidget {
    Q_OBJECT
public:
    explicit TerminalTab(QWidget* parent = nullptr);

    // Adds one message log entry as plain text: a line holding markup is shown as written.
    // A message that repeats a recent one is shown once, with its count and the newest stamp.
    void append_line(const QString& stamp, const QString& message);
    // Lines from now on never fold into the entries shown before.
    void break_folds() { folder_.barrier(); }

    QTextEdit* terminal_output;
    QPushButton* stop_button;

private:
    LineFolder folder_;
    // The first text block of each entry; an entry of several lines spans several blocks.
    std::vector<int> first_block_;
};

}  // namespace korvane::view
