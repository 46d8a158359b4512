/*
 * Runs the Quick Test cases as ostrel_views, with QmlTestSetup preparing the engine.
 */
#include "qml_test_setup.h"

#include <QtQuickTest/quicktest.h>

QUICK_TEST_MAIN_WITH_SETUP(ostrel_views, ostrel::QmlTestSetup)
