#pragma once
// The sign a tab shows while a job of its own works off the window's thread: a moving bar and
// a short text beside the control that started it (the bar alone where the row has no room;
// the text is its tooltip), hidden once the job has ended. A job that
// comes again and again (the fleet's queue read every 2 s) shows it only when it takes long.

#include <QString>
#include <QTimer>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QProgressBar;

namespace korvane::view {

class JobSign : public QWidget {
    Q_OBJECT
public:
    // Without text, for a row with no room to spare: the bar alone, the text its tooltip.
    explicit JobSign(const char* name, bool with_text = true, QWidget* parent = nullptr);

    // The job has begun; the sign shows after `delay_ms`, unless the job ended before.
    void begin(const QString& text, int delay_ms = 0);
    void end();
    // The job has begun and not ended.
    bool busy() const { return busy_; }
    QString text() const;

    // Puts the sign into the box layout that holds `anchor`, right after it; false when no box
    // layout of `root` holds it.
    bool place_after(QWidget* root, QWidget* anchor);

signals:
    // The sign has come into sight (for a delayed one: the job takes long).
    void showing(const QString& text);

private:
    QProgressBar* bar_;
    QLabel* label_;
    QTimer delay_;
    QString text_;
    bool busy_ = false;
};

}  // namespace korvane::view
