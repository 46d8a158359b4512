#include "qml_test_setup.h"

#include "data/local/in_memory_secure_store.h"
#include "ostrel_app.h"
#include "presentation/qml_types.h"
#include "vexal/native/test_run.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(OstrelPlugin)

namespace ostrel {

void QmlTestSetup::applicationAvailable() {
    vexal::TestRun::mark();
    // As the app does: the FFmpeg backend plays every kind of attachment.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

void QmlTestSetup::qmlEngineAvailable(QQmlEngine *engine) {
    // The module "Ostrel" is compiled into the resources.
    engine->addImportPath(QStringLiteral("qrc:/"));
    registerQmlTypes(*engine);
    // The root in sample mode: the views see the login screen's inputs or a
    // made-up conversation list, and nothing signs in.
    OstrelAppSetup setup;
    setup.serviceDomain = QStringLiteral("ostrel.chat");
    setup.secureStore = std::make_shared<InMemorySecureStore>();
    auto *root = new OstrelApp(std::move(setup), engine);
    root->showLogin();
    qmlRegisterSingletonInstance(kCoreQmlUri, 1, 0, "App", root);
}

} // namespace ostrel
