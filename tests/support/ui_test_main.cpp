#include "vexal/native/test_run.h"

#include <QApplication>

#include <gtest/gtest.h>

// main() of the view-logic tests: a widget application (the tray needs one)
// on whatever platform QT_QPA_PLATFORM names, offscreen when it names none
// (CTest lists the tests by running this program without its environment).
int main(int argc, char **argv) {
    vexal::TestRun::mark();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
