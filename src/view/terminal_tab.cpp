#include "view/terminal_tab.h"

#include <QHBoxLayout>
#include <QTextBlock>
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

void TerminalTab::append_line(const QString& stamp, const QString& message) {
    QTextDocument* document = terminal_output->document();
    const LineFolder::Placement at = folder_.add(message.toStdString());
    const QString text = stamp + QString::fromStdString(LineFolder::shown(message.toStdString(), at.count));
    QTextCursor cursor(document);
    if (!at.folded()) {
        cursor.movePosition(QTextCursor::End);
        if (!document->isEmpty()) cursor.insertBlock();
        first_block_.push_back(cursor.blockNumber());
        cursor.insertText(text);
        return;
    }
    // The entry keeps its place and its blocks: the same text, a new stamp and count.
    const std::size_t next = at.entry + 1;
    const QTextBlock first = document->findBlockByNumber(first_block_[at.entry]);
    const QTextBlock last = next < first_block_.size() ? document->findBlockByNumber(first_block_[next] - 1)
                                                       : document->lastBlock();
    cursor.setPosition(first.position());
    cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    cursor.insertText(text);
}

}  // namespace korvane::view
