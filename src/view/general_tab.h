#pragma once
// Tab 通用配置: WeChat install path and instances, the file and folder paths, 保存.

#include <QList>
#include <QWidget>

class QLabel;
class QDialog;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace korvane::view {

class JobSign;

class GeneralTab : public QWidget {
    Q_OBJECT
public:
    explicit GeneralTab(QWidget* parent = nullptr);

    QLineEdit* weixin_directory_edit;
    QPushButton* weixin_directory_select_button;
    QSpinBox* instance_count_spinbox;
    QPushButton* multi_open_button;
    JobSign* multi_open_sign;  // shown while 多开 ends and starts the clients
    QPushButton* refresh_button;
    QTableWidget* table;

    QLineEdit* circle_database_edit;
    QLineEdit* reply_message_edit;
    QLineEdit* image_save_edit;
    QLineEdit* auto_pass_friend_edit;
    QLineEdit* contacts_file_path_edit;
    QLineEdit* group_message_content_edit;

    // The fleet's shared queue (config/fleet.ini; the password in the credential store), in a
    // dialog of its own that 群发队列设置… opens; its 保存 is the tab's.
    QPushButton* fleet_settings_button;
    QDialog* fleet_dialog;
    QPushButton* fleet_save_button;
    QLineEdit* fleet_database_edit;
    QLineEdit* fleet_password_edit;
    QLineEdit* fleet_pc_name_edit;
    QSpinBox* fleet_claim_timeout_spinbox;

    QPushButton* save_general_config_button;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build_fleet_dialog();

    QList<QLabel*> path_labels_;
};

}  // namespace korvane::view
