// The window's style sheet: built into the program, parsed and applied; the entry a
// drop-down list marks (the current one, which follows the mouse) stays readable.

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QTabWidget>
#include <algorithm>
#include <cstdlib>
#include <map>

#include "shell_fixture.h"
#include "view/general_tab.h"
#include "view/mass_message_tab.h"
#include "view/style_sheet.h"

namespace korvane::testing {
namespace {

class StyleSheetTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        start_app();
        view->show();
    }
    static void settle() {
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
    }
};

// The colour most pixels of the area have.
QRgb background(const QImage& image, const QRect& area) {
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[image.pixel(x, y)];
    return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
}

// How far the pixel that stands out most from the background is from it, in grey levels:
// 0 for an area without visible text.
int text_contrast(const QImage& image, const QRect& area) {
    const int ground = qGray(background(image, area));
    int most = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) most = std::max(most, std::abs(qGray(image.pixel(x, y)) - ground));
    return most;
}

TEST_F(StyleSheetTest, TheWindowWearsTheBuiltInSheet) {
    EXPECT_EQ(view->styleSheet(), view::get_style_sheet());
    // A sheet Qt cannot parse is dropped whole: the buttons would be the platform's grey.
    QPushButton* save = view->general_tab->save_general_config_button;
    const QImage image = save->grab().toImage();
    EXPECT_EQ(background(image, image.rect()), QColor("#4CAF50").rgb());
}

TEST_F(StyleSheetTest, TheMarkedEntryOfADropDownListIsReadable) {
    view->tab_widget->setCurrentWidget(view->mass_message_tab);
    view->mass_message_tab->update_filter_dropdowns({{"label", {"全部", "同事", "客户"}}});
    QComboBox* box = view->mass_message_tab->label_filter;
    settle();
    box->showPopup();
    settle();
    QAbstractItemView* list = box->view();
    for (int marked = 0; marked < box->count(); ++marked) {
        list->setCurrentIndex(list->model()->index(marked, 0));  // as the mouse over the entry does
        settle();
        const QImage image = list->viewport()->grab().toImage();
        const auto row = [&](int r) {
            // Inside the frame some styles draw around the marked entry.
            return list->visualRect(list->model()->index(r, 0)).intersected(image.rect()).adjusted(3, 3, -3, -3);
        };
        for (int r = 0; r < box->count(); ++r) {
            EXPECT_GE(text_contrast(image, row(r)), 96) << "entry " << r << " with entry " << marked << " marked";
            if (r != marked) {
                EXPECT_NE(background(image, row(r)), background(image, row(marked))) << "entry " << marked << " unmarked";
            }
        }
    }
    box->hidePopup();
}

}  // namespace
}  // namespace korvane::testing
