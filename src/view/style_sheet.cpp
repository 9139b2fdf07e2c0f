#include "view/style_sheet.h"

#include <QFile>
#include <stdexcept>

// The resource lives in a static library: nothing would pull it into the program unless
// something calls its initialiser, which cannot be named inside a namespace.
static void init_style_resource() { Q_INIT_RESOURCE(style); }

namespace korvane::view {

QString get_style_sheet() {
    init_style_resource();
    QFile sheet(QStringLiteral(":/style/window.qss"));
    if (!sheet.open(QIODevice::ReadOnly)) throw std::logic_error("the style sheet resource is not built in");
    return QString::fromUtf8(sheet.readAll());
}

}  // namespace korvane::view
