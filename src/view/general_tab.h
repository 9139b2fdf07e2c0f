#pragma once
// Tab 通用配置: WeChat install path and instances, the file and folder paths, 保存.

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace korvane::view {

class GeneralTab : public QWidget {
    Q_OBJECT
public:
    explicit GeneralTab(QWidget* parent = nullptr);

    QLineEdit* weixin_directory_edit;
    QPushButton* weixin_directory_select_button;
    QSpinBox* instance_count_spinbox;
    QPushButton* multi_open_button;
    QPushButton* refresh_button;
    QTableWidget* table;

    QLineEdit* circle_database_edit;
    QLineEdit* reply_message_edit;
    QLineEdit* image_save_edit;
    QLineEdit* auto_pass_friend_edit;
    QLineEdit* contacts_file_path_edit;
    QLineEdit* group_message_content_edit;

    QPushButton* save_general_config_button;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QList<QLabel*> path_labels_;
};

}  // namespace korvane::view
