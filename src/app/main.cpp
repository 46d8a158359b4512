#include "presentation/window_screenshot.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTextStream>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(OstrelPlugin)

int main(int argc, char *argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Ostrel"));
    QGuiApplication::setOrganizationName(QStringLiteral("Ostrel"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Ostrel, an XMPP messenger"));
    parser.addHelpOption();
    const QCommandLineOption screenshotOption(
        QStringLiteral("screenshot"), QStringLiteral("Render the first frame of the main window to FILE and exit."),
        QStringLiteral("FILE"));
    parser.addOption(screenshotOption);
    if (!parser.parse(QGuiApplication::arguments())) {
        QTextStream(stderr) << "[main] " << parser.errorText() << '\n';
        return 2;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);

    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/Ostrel/Main.qml")));
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window) {
        QTextStream(stderr) << "[main] the main window could not be created\n";
        return 1;
    }

    if (parser.isSet(screenshotOption)) {
        auto *screenshot = new ostrel::WindowScreenshot(window, parser.value(screenshotOption), &app);
        QObject::connect(screenshot, &ostrel::WindowScreenshot::finished, &app,
                         [](bool saved) { QGuiApplication::exit(saved ? 0 : 1); });
    }
    return QGuiApplication::exec();
}
