#pragma once
// Tab 微信运营: the collection tasks, WordPress publishing, 开始 and 保存. The Moments table
// goes above the groups (moments_table_area).

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace korvane::view {

class OperationsTab : public QWidget {
    Q_OBJECT
public:
    explicit OperationsTab(const QString& api_tutorial_url, QWidget* parent = nullptr);

    QVBoxLayout* moments_table_area;

    QCheckBox* collect_data_checkbox;
    QLineEdit* collect_object_edit;
    QSpinBox* collect_mount_edit;
    QCheckBox* collect_selected_circle_checkbox;
    QCheckBox* collect_selected_and_forward_checkbox;
    QCheckBox* collect_contacts_checkbox;
    QCheckBox* export_contact_tags_checkbox;
    QCheckBox* export_contact_list_checkbox;
    QSpinBox* collect_contacts_period_spinbox;

    QCheckBox* wordpress_checkbox;
    QLineEdit* website_api_edit;
    QLabel* api_tutorial_link;
    QLineEdit* username_edit;
    QLineEdit* password_edit;
    QSpinBox* post_mounts_edit;

    QPushButton* start_operations_button;
    QPushButton* save_operations_button;

    void on_collect_data_checkbox_state_changed(bool ticked);
    void on_collect_contacts_checkbox_state_changed(bool ticked);
};

}  // namespace korvane::view
