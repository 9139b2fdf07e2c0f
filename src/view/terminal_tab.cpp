#include "view/terminal_tab.h"

#include <QHBoxLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "view/widget_helpers.h"

namespace korvane::view {

TerminalTab::TerminalTab(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    terminal_output = new QTextEdit;
    terminal_output->setObjectName("terminal_output");
    terminal_output->setReadOnly(true);
    layout->addWidget(terminal_output, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    stop_button = make_button("stop_button", QStringLiteral("停止"));
    stop_button->setEnabled(false);
    buttons->addWidget(stop_button);
    layout->addLayout(buttons);
}

void TerminalTab::append_line(const QString& line) {
    QTextCursor end(terminal_output->document());
    end.movePosition(QTextCursor::End);
    if (!terminal_output->document()->isEmpty()) end.insertBlock();
    end.insertText(line);
}

}  // namespace korvane::view
