// GoogleTest main for the Qt suites: one application object on the offscreen platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QtGlobal>

// Qt's offscreen platform plugin keeps its screen objects to the end of the process; the leak
// checker of the sanitizer build is told so, and only so.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libqoffscreen.so\n"
           "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n";
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
