#pragma once
// The main window's status bar: for monitoring, the operations run and mass messaging,
// whether it runs, what it does now, its progress (a bar where the total is known, a count
// where it is not) and, for monitoring, when the next pass comes. Updated on the GUI thread
// from the runners' structured status.

#include <QStatusBar>
#include <array>

#include "controller/run_status_meta.h"

class QLabel;
class QProgressBar;

namespace korvane::view {

class RunStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit RunStatusBar(QWidget* parent = nullptr);

    // The text a segment shows now, for tests.
    QString text_of(flow::Activity activity) const;
    // The progress bar of a segment (hidden while no total is known).
    const QProgressBar& progress_of(flow::Activity activity) const;

    // The last one-shot action of the window (多开, 刷新微信列表): that it runs, then what it
    // did. Drawn at once, since these actions hold the GUI thread while they work.
    void show_action(const QString& text);
    QString action_text() const;

public slots:
    void show_status(const korvane::flow::RunStatus& status);

private:
    struct Segment {
        QLabel* label = nullptr;
        QProgressBar* bar = nullptr;
        flow::RunStatus::State state = flow::RunStatus::State::Idle;
    };
    static QString describe(const flow::RunStatus& status);
    std::array<Segment, 3> segments_;
    QLabel* action_ = nullptr;
};

}  // namespace korvane::view
