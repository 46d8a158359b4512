#include "qml_test_setup.h"

#include "presentation/qml_types.h"
#include "vexal/native/test_run.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(OstrelPlugin)

namespace ostrel {

void QmlTestSetup::applicationAvailable() {
    vexal::TestRun::mark();
}

void QmlTestSetup::qmlEngineAvailable(QQmlEngine *engine) {
    registerQmlTypes(*engine);
}

} // namespace ostrel
