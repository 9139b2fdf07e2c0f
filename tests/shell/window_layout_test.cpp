// The window at the two sizes it is given (800 × 700 at start, 550 × 700 beside the client
// while monitoring): on every tab every control lies inside the window at no less than the
// size it needs, long texts do not widen the window, and the lists show rows. Each test runs
// with Linux's default font and with the metrics Windows draws in: Microsoft YaHei UI, 9 pt
// for what the style sheet leaves alone, stood in for by a CJK font of like widths and heights
// (WenQuanYi Micro Hei, package fonts-wqy-microhei, installed by scripts/install-deps.sh).

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <filesystem>

#include "shell_fixture.h"
#include "utils/contacts/contacts_workbook.h"
#include "utils/formats/xlsx.h"
#include "utils/moments/moments_database.h"
#include "view/general_tab.h"
#include "view/job_sign.h"
#include "view/journal_tab.h"
#include "view/mass_message_tab.h"
#include "view/moments_table.h"
#include "view/operations_tab.h"
#include "view/run_status_bar.h"
#include "view/terminal_tab.h"

namespace korvane::testing {
namespace {

// The font the interface is drawn in: empty for the platform's own.
struct InterfaceFont {
    const char* name;
    const char* stand_in;
};

void PrintTo(const InterfaceFont& font, std::ostream* out) { *out << font.name; }

constexpr char kWindowsFamily[] = "Microsoft YaHei UI";

class WindowLayoutTest : public ShellTest, public ::testing::WithParamInterface<InterfaceFont> {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        app_font = QApplication::font();
        if (const char* stand_in = GetParam().stand_in) {
            ASSERT_TRUE(QFontDatabase().families().contains(QString::fromUtf8(stand_in)))
                << stand_in << " is not installed (scripts/install-deps.sh installs fonts-wqy-microhei)";
            QFont::insertSubstitution(kWindowsFamily, QString::fromUtf8(stand_in));
            QApplication::setFont(QFont(kWindowsFamily, 9));
        }
        start_app();
        view->show();
        if (const char* stand_in = GetParam().stand_in) {
            // The style sheet's family and the window's own font both resolve to the stand-in.
            ASSERT_EQ(QFontInfo(view->general_tab->refresh_button->font()).family(), stand_in);
            ASSERT_EQ(QFontInfo(view->run_status_bar->font()).family(), stand_in);
        }
    }
    void TearDown() override {
        ShellTest::TearDown();
        QFont::removeSubstitutions(kWindowsFamily);
        QApplication::setFont(app_font);
    }

    QFont app_font;

    static void settle() {
        for (int i = 0; i < 8; ++i) QApplication::processEvents();
    }

    // Twelve contacts and twelve Moments posts, so that the tables have rows to show.
    void fill_tables() {
        std::vector<std::vector<std::string>> contacts{contacts::kContactHeaders};
        for (int i = 0; i < 12; ++i)
            contacts.push_back({"联系人" + std::to_string(i), "昵称" + std::to_string(i), "wxid_" + std::to_string(i), "",
                                "客户", "", "", ""});
        formats::write_xlsx(path("contacts.xlsx"), formats::single_sheet_workbook("联系人", contacts));
        view->general_tab->contacts_file_path_edit->setText(QString::fromStdString(path("contacts.xlsx")));
        ASSERT_TRUE(load_contacts());

        std::vector<std::vector<std::string>> posts{
            {"日期时间", "微信号", "内容", "图片路径", "发文状态", "跟圈状态", "unique_key"}};
        for (int i = 0; i < 12; ++i) {
            const std::string text = "第 " + std::to_string(i) + " 条朋友圈，内容很长很长，要在表格里横向滚动才能读完";
            posts.push_back({"2024年03月01日 09:00", "wxid_a", text, "", "未发布", "未跟圈", moments::post_key(text)});
        }
        formats::write_xlsx(path("moments.xlsx"), formats::single_sheet_workbook("Sheet1", posts));
        view->general_tab->circle_database_edit->setText(QString::fromStdString(path("moments.xlsx")));
        ASSERT_TRUE(load_moments());
        settle();
    }

    // The controls of the tab that do not lie whole inside the tab and inside every box around
    // them, that got less room than they need, or that lie over another: one line each.
    static std::vector<std::string> misplaced(QWidget* tab) {
        QStringList out;
        std::vector<std::pair<QString, QRect>> placed;
        const QRect page = tab->rect();
        for (QWidget* w : tab->findChildren<QWidget*>()) {
            if (!w->isVisible()) continue;
            const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                                 qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
                                 qobject_cast<QLabel*>(w) || qobject_cast<QTableView*>(w) || qobject_cast<QTextEdit*>(w);
            if (!control) continue;
            // The parts of a compound control, and what a list scrolls, are the control's own.
            bool inner = false;
            for (QWidget* up = w->parentWidget(); up != tab && up != nullptr; up = up->parentWidget())
                inner = inner || qobject_cast<QAbstractSpinBox*>(up) || qobject_cast<QComboBox*>(up) ||
                        qobject_cast<QAbstractScrollArea*>(up);
            if (inner) continue;
            const QString name = QStringLiteral("%1 %2 \"%3\"")
                                     .arg(w->metaObject()->className(), w->objectName(),
                                          qobject_cast<QLabel*>(w)     ? qobject_cast<QLabel*>(w)->text()
                                          : qobject_cast<QAbstractButton*>(w) ? qobject_cast<QAbstractButton*>(w)->text()
                                                                              : QString());
            const QRect at(w->mapTo(tab, QPoint(0, 0)), w->size());
            placed.push_back({name, at});
            if (!page.contains(at)) out << name + QStringLiteral(" outside the tab");
            for (QWidget* up = w->parentWidget(); up != tab && up != nullptr; up = up->parentWidget())
                if (!QRect(up->mapTo(tab, QPoint(0, 0)), up->size()).contains(at))
                    out << name + QStringLiteral(" outside ") + up->objectName();
            // As a layout reckons it: a minimum set on the control stands for its hint.
            const QSize hint = w->minimumSizeHint();
            const QSize need(w->minimumWidth() > 0 ? w->minimumWidth() : hint.width(),
                             w->minimumHeight() > 0 ? w->minimumHeight() : hint.height());
            if (w->width() < need.width() || w->height() < need.height())
                out << name + QStringLiteral(" squeezed to %1×%2 of %3×%4")
                                  .arg(w->width())
                                  .arg(w->height())
                                  .arg(need.width())
                                  .arg(need.height());
        }
        // No two controls drawn over each other.
        for (std::size_t a = 0; a < placed.size(); ++a)
            for (std::size_t b = a + 1; b < placed.size(); ++b)
                if (placed[a].second.intersects(placed[b].second))
                    out << placed[a].first + QStringLiteral(" over ") + placed[b].first;
        std::vector<std::string> lines;
        for (const QString& l : out) lines.push_back(l.toStdString());
        return lines;
    }

    // How many rows the table has room for, whole.
    static int rows_shown(QTableView* table) {
        const int row = table->model()->rowCount() > 0 ? table->rowHeight(0) : table->verticalHeader()->defaultSectionSize();
        return table->viewport()->height() / row;
    }
};

TEST_P(WindowLayoutTest, EveryTabFitsTheWindowAtBothSizes) {
    ASSERT_TRUE(refresh_instances());
    fill_tables();
    // The longest counts the tabs show, a long step in the status bar and a failure in the strip
    // under the tabs.
    view->mass_message_tab->update_selected_count_label(100000);
    view->moments_table->selected_label->setText(QStringLiteral("已选择: 100000/100000"));
    view->run_status_bar->show_action(QStringLiteral("群发：正在向第 100000 个联系人发送（共 100000 个），任务 12345：一条很长的任务描述"));
    view->operator_notice->show_notice(operator_text::Notice::Failure,
                                       QStringLiteral("❌ 一条很长很长的失败说明，比窗口还要宽很多很多很多很多很多很多很多很多很多很多很多很多很多"));
    // Every job's sign in sight, with the longest of their texts.
    for (view::JobSign* sign : view->findChildren<view::JobSign*>()) sign->begin(QStringLiteral("正在加载朋友圈数据…"));
    for (const QSize size : {QSize(800, 700), QSize(550, 700)}) {
        SCOPED_TRACE(QStringLiteral("%1 × %2").arg(size.width()).arg(size.height()).toStdString());
        view->resize(size);
        settle();
        EXPECT_LE(view->minimumSizeHint().width(), size.width());
        for (int i = 0; i < view->tab_widget->count(); ++i) {
            view->tab_widget->setCurrentIndex(i);
            settle();
            SCOPED_TRACE(view->tab_widget->tabText(i).toStdString());
            EXPECT_EQ(view->size(), size);
            QWidget* tab = view->tab_widget->currentWidget();
            EXPECT_TRUE(view->rect().contains(QRect(tab->mapTo(view, QPoint(0, 0)), tab->size())));
            EXPECT_EQ(misplaced(tab), std::vector<std::string>());
            // Every tab's label in sight, none behind the tab bar's scroll arrows.
            const QTabBar* bar = view->tab_widget->tabBar();
            for (int t = 0; t < bar->count(); ++t)
                EXPECT_TRUE(view->rect().contains(QRect(bar->mapTo(view, bar->tabRect(t).topLeft()), bar->tabRect(t).size())))
                    << bar->tabText(t).toStdString();
        }
    }
}

TEST_P(WindowLayoutTest, TheListsShowAtLeastEightRowsInTheWindowAtStart) {
    ASSERT_TRUE(refresh_instances());
    fill_tables();
    view->resize(800, 700);
    const std::pair<QWidget*, QTableView*> lists[] = {
        {view->general_tab, view->general_tab->table},
        {view->operations_tab, view->moments_table->table},
        {view->mass_message_tab, view->mass_message_tab->contacts_table_widget},
        {view->journal_tab, view->journal_tab->journal_table},
    };
    for (const auto& [tab, table] : lists) {
        SCOPED_TRACE(table->objectName().toStdString());
        view->tab_widget->setCurrentWidget(tab);
        settle();
        EXPECT_GE(rows_shown(table), 8);
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, WindowLayoutTest,
                         ::testing::Values(InterfaceFont{"LinuxDefault", nullptr},
                                           InterfaceFont{"WindowsMetrics", "WenQuanYi Micro Hei"}),
                         [](const ::testing::TestParamInfo<InterfaceFont>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvane::testing
