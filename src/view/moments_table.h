#pragma once
// The Moments table of 微信运营: loads the Moments database, narrows its rows by author and
// by the two publication states, and hands the ticked rows to the hook it is given (the
// controller's publishing job, which drives the client off the GUI thread); 发布 stays
// disabled until that job has ended. The database is read off the GUI thread too, 加载 waiting
// meanwhile.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace korvane::view {
class JobSign;
}

namespace korvane::view {

class MomentsTable : public QWidget {
    Q_OBJECT
public:
    struct Post {
        QString text;
        QString images;
        QString key;
    };
    struct Hooks {
        std::function<QString()> database_path;        // the field's current text
        // Reads every row of the database's sheet, header included (under the database's
        // mutex), off this thread; `done` comes on this thread with the rows, or with the
        // failure's text. False (and no `done`) when the read could not be started.
        std::function<bool(const std::string& path,
                           std::function<void(std::vector<std::vector<std::string>> rows, const std::string& failure)> done)>
            read_rows;
        std::function<void(const QString&)> log;       // a message log line
        std::function<QStringList()> ticked_processes;  // PIDs ticked in the instance table
        // Publishes the posts in order, the first failure ending the rest; `done` comes on this
        // thread with the count published. False when nothing was queued (one still runs).
        std::function<bool(std::vector<Post> posts, std::function<void(int published, bool failed)> done)> publish;
    };

    explicit MomentsTable(Hooks hooks, QWidget* parent = nullptr);

    QPushButton* load_button;
    QComboBox* author_combo;
    QComboBox* publish_state_combo;
    QComboBox* post_state_combo;
    QCheckBox* select_all_checkbox;
    QLabel* selected_label;
    QPushButton* publish_button;
    QTableWidget* table;
    JobSign* load_sign;  // shown while 加载 reads the database

    void load_circle_data();
    void apply_filters();
    void toggle_select_all_circle_data(bool ticked);
    void update_selected_circle_data_count();
    // Each ticked row as header text → cell text, columns 1 to the last, in table order.
    QList<QMap<QString, QString>> get_selected_table_rows() const;
    void publish_selected_data();

private:
    void update_table(const std::vector<std::vector<std::string>>& rows);
    // What a load read, on this thread.
    void show_loaded(const std::vector<std::vector<std::string>>& read, const std::string& failure);

    Hooks hooks_;
    std::vector<std::vector<std::string>> loaded_rows_;
    bool selecting_all_ = false;
};

}  // namespace korvane::view
