#include "vexal/native/test_run.h"

#include <QApplication>

#include <gtest/gtest.h>

// main() of the view-logic tests: a widget application (the tray needs one)
// on whatever platform QT_QPA_PLATFORM names, offscreen under CTest.
int main(int argc, char **argv) {
    vexal::TestRun::mark();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
