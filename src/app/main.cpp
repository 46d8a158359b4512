#include "build_settings.h"
#include "ostrel/build_config.h"
#include "data/local/in_memory_secure_store.h"
#include "data/local/keychain_secure_store.h"
#include "instance_profile.h"
#include "presentation/desktop/desktop_integration.h"
#include "ostrel_app.h"
#include "presentation/qml_types.h"
#include "presentation/screen_gallery.h"
#include "presentation/startup_report.h"
#include "presentation/updater/updater_qml.h"
#include "presentation/window_screenshot.h"
#include "services/network_return_watch.h"
#include "services/push/freedesktop/linux_push_channel.h"
#include "services/push/ostrel_push.h"
#include "services/updater/app_updater.h"
#include "services/updater/sample_updater.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTextStream>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(OstrelPlugin)

namespace {

// Closes the signed-in account before the process ends, so the server keeps
// the session resumable; bounded, since a stuck network must not keep a
// quitting app alive.
void closeAccountBeforeExit(ostrel::OstrelApp &root) {
    QEventLoop loop;
    bool done = false;
    auto closing = [&]() -> QCoro::Task<> {
        auto shutdown = root.shutdown();
        co_await std::move(shutdown);
        done = true;
        loop.quit();
    };
    closing();
    if (!done) {
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

} // namespace

int main(int argc, char *argv[]) {
    // Qt picks GStreamer on Linux; the FFmpeg backend records AAC and plays
    // what peers send without further plugin packages.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrel"));
    QApplication::setOrganizationName(QStringLiteral("Ostrel"));
    QApplication::setApplicationVersion(ostrel::BuildSettings::version());
    QApplication::setDesktopFileName(QLatin1String(ostrel::build_config::kAppId));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Ostrel, an XMPP messenger"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption instanceOption(QStringLiteral("instance"),
                                            QStringLiteral("Run as the profile NAME, with data of its own."),
                                            QStringLiteral("NAME"));
    const QCommandLineOption screenshotOption(
        QStringLiteral("screenshot"), QStringLiteral("Render the first frame of the main window to FILE and exit."),
        QStringLiteral("FILE"));
    const QCommandLineOption galleryOption(
        QStringLiteral("gallery"),
        QStringLiteral("Write pictures of every screen with sample data into DIR and exit."), QStringLiteral("DIR"));
    parser.addOption(instanceOption);
    parser.addOption(screenshotOption);
    parser.addOption(galleryOption);
    parser.addPositionalArgument(QStringLiteral("instance=NAME"), QStringLiteral("The same as --instance=NAME."),
                                 QStringLiteral("[instance=NAME]"));
    if (!parser.parse(QApplication::arguments())) {
        QTextStream(stderr) << "[main] " << parser.errorText() << '\n';
        return 2;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    for (const QString &argument : parser.positionalArguments()) {
        if (!argument.startsWith(QStringLiteral("instance="))) {
            QTextStream(stderr) << "[main] unexpected argument: " << argument << '\n';
            return 2;
        }
    }

    const auto profile = ostrel::InstanceProfile::resolve(QApplication::arguments());
    if (!profile)
        return 2;

    // Lives until the program ends: tray, hide-on-close and the launcher badge.
    ostrel::DesktopIntegration desktop;
    // Notifications, their taps and replies, the badge and the wake from
    // sleep; without a session bus it only logs that.
    ostrel::LinuxPushChannel pushChannel([&desktop](qint64 count) { desktop.setUnreadCount(count); });
    ostrel::OstrelPush push(pushChannel);
    // The account reconnects at once when the network comes back.
    ostrel::NetworkReturnWatch networkReturn;

    // Release announcements: a check now and every 8 hours, before the first
    // screen. The gallery and the screenshot get a stand-in that stays offline.
    const bool offline = parser.isSet(galleryOption) || parser.isSet(screenshotOption);
    ostrel::AppUpdater updater;
    ostrel::SampleUpdater sampleUpdater;
    if (!offline)
        updater.init();

    ostrel::OstrelAppSetup setup;
    setup.dataDir = profile->dataDir;
    setup.instance = profile->name;
    setup.serviceDomain = ostrel::BuildSettings::serviceDomain();
    setup.secureStore = std::make_shared<ostrel::KeychainSecureStore>();
    setup.makeVolatileStore = [] { return std::make_shared<ostrel::InMemorySecureStore>(); };
    setup.showUnreadCount = [&desktop](qint64 count) { desktop.setUnreadCount(count); };
    setup.windowFocus = &desktop;
    setup.showWindow = [&desktop] { desktop.showWindow(); };
    setup.notifier = &push;
    setup.showUnreadConversations = [&pushChannel](const ostrel::UnreadConversations &conversations) {
        pushChannel.noteConversations(conversations);
    };
    ostrel::OstrelApp root(std::move(setup));
    QObject::connect(&networkReturn, &ostrel::NetworkReturnWatch::returned, &root, &ostrel::OstrelApp::onNetworkReturned);

    QQmlApplicationEngine engine;
    // The views' module "Ostrel" is compiled into the resources.
    engine.addImportPath(QStringLiteral("qrc:/"));
    ostrel::registerQmlTypes(engine);
    ostrel::provideUpdater(engine, offline ? static_cast<ostrel::UpdateChecker &>(sampleUpdater) : updater);
    qmlRegisterSingletonInstance(ostrel::kCoreQmlUri, 1, 0, "App", &root);
    engine.load(QUrl(QStringLiteral("qrc:/Ostrel/Main.qml")));
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window) {
        QTextStream(stderr) << "[main] the main window could not be created\n";
        return 1;
    }

    if (ostrel::StartupReport::isRequested())
        new ostrel::StartupReport(window, [&root] { return root.screen(); }, &app);

    if (parser.isSet(screenshotOption)) {
        auto *screenshot = new ostrel::WindowScreenshot(window, parser.value(screenshotOption), &app);
        QObject::connect(screenshot, &ostrel::WindowScreenshot::finished, &app,
                         [](bool saved) { QApplication::exit(saved ? 0 : 1); });
    }
    const bool resident = !parser.isSet(galleryOption) && !parser.isSet(screenshotOption);
    if (resident) {
        desktop.init(window);
        networkReturn.followSystem();
    }

    if (parser.isSet(galleryOption)) {
        auto *gallery = new ostrel::ScreenGallery(window, root, parser.value(galleryOption), &app);
        gallery->setSampleUpdater(&sampleUpdater);
        QObject::connect(gallery, &ostrel::ScreenGallery::finished, &app,
                         [](bool saved) { QApplication::exit(saved ? 0 : 1); });
        gallery->start();
    } else {
        root.start();
    }
    const int status = QApplication::exec();
    closeAccountBeforeExit(root);
    return status;
}
