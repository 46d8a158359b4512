/*
 * Photographs the app's screens by walking a fixed table of scenes and saving a numbered PNG for
 * each one it reaches. A scene gives a window size, a theme, a function that brings the app into a
 * state, and optionally an overlay or an updater report. One coroutine takes them in order on the
 * same window and app object, with timed waits between the steps so that the event loop can draw.
 * The finished signal tells at the end whether all pictures were saved.
 */
#include "presentation/screen_gallery.h"

#include "ostrel_app.h"
#include "presentation/models/chat_view_model.h"
#include "services/updater/sample_updater.h"
#include "vexal/async/completion.h"

#include <QDir>
#include <QImage>
#include <QQuickWindow>
#include <QTextStream>
#include <QTimer>

namespace ostrel {

namespace {

// Suspends the calling coroutine until the timer fires. The event loop keeps running meanwhile,
// which lets bindings, animations and rendering go on; a blocking sleep would freeze the screen
// being photographed.
QCoro::Task<> settle(int milliseconds) {
    vexal::Completion<bool> elapsed;
    QTimer::singleShot(milliseconds, [elapsed]() mutable { elapsed.complete(true); });
    co_await elapsed;
}

// Passed along with each overlay, whichever one it is.
const QString sampleRecoveryCode = QStringLiteral("7KQ4-M2XD-9PLA");

} // namespace

ScreenGallery::ScreenGallery(QQuickWindow *window, OstrelApp &root, QString directory, QObject *parent)
    : QObject(parent), window_(window), root_(root), directory_(std::move(directory)) {}

std::vector<ScreenGallery::Scene> ScreenGallery::scenes() {
    const QSize desktop(1100, 720);
    const QSize phone(420, 800);
    // The smallest window the app allows.
    const QSize smallest(600, 480);
    const auto login = [](OstrelApp &app) { app.showLogin(); };
    const auto loginFailed = [](OstrelApp &app) {
        app.showLogin();
        app.setSampleLoginError(OstrelApp::kIncorrectCredentials);
    };
    const auto loginBusy = [](OstrelApp &app) {
        app.showLogin();
        app.setSampleConnecting(true);
    };
    const auto shell = [](OstrelApp &app) { app.showSampleShell(); };
    const auto shellUnreachable = [](OstrelApp &app) {
        app.showSampleShell();
        app.setSampleConnectionError(OstrelApp::kUnreachable);
    };
    // Returns a scene function for one chat. The address is captured by value because the function
    // runs long after this call has returned.
    const auto openChat = [](const QString &jid) {
        return [jid](OstrelApp &app) {
            app.showSampleShell();
            app.chat()->selectChat(jid);
        };
    };
    const auto bob = QStringLiteral("bob@localhost");
    const auto typingList = [](OstrelApp &app) {
        app.showSampleShell();
        app.setSamplePeerTyping(QStringLiteral("bob@localhost"), true);
    };
    const auto typingChat = [bob](OstrelApp &app) {
        app.showSampleShell();
        app.chat()->selectChat(bob);
        app.setSamplePeerTyping(bob, true);
    };
    // "b5" is a message from Bob and "b4", used for editing below, is an own one; both ids come
    // from SampleChat's conversation with Bob and must change with it.
    const auto replying = [bob](OstrelApp &app) {
        app.showSampleShell();
        app.chat()->selectChat(bob);
        app.chat()->replyTo(QStringLiteral("b5"));
    };
    const auto editing = [bob](OstrelApp &app) {
        app.showSampleShell();
        app.chat()->selectChat(bob);
        app.chat()->startEdit(QStringLiteral("b4"));
    };
    // The update offer shows once per release and run: the dialog scenes
    // announce releases of their own, the badge's one already offered.
    const auto offerDark = [](SampleUpdater &updater) { updater.reportRelease(QStringLiteral("0.2.0")); };
    const auto offerLight = [](SampleUpdater &updater) { updater.reportRelease(QStringLiteral("0.2.1")); };
    const auto checking = [](SampleUpdater &updater) { updater.reportChecking(); };
    // Reports a check before its result, so the updater passes through the same two steps as in a
    // check that finds nothing new.
    const auto upToDate = [](SampleUpdater &updater) {
        updater.reportChecking();
        updater.reportUpToDate();
    };
    // The order matters. It sets the number in each file name, and the dialog scenes must come
    // before the badge scenes that report the same release: once "0.2.0" has been offered in its
    // dialog, reporting it again shows only the badge. Rows without a seventh value have no
    // updater report.
    return {
        {"login-dark", desktop, true, "", login},
        {"login-light", desktop, false, "", login},
        {"login-error-dark", desktop, true, "", loginFailed},
        {"login-busy-light", desktop, false, "", loginBusy},
        {"login-phone-dark", phone, true, "", login},
        {"shell-desktop-dark", desktop, true, "", shell},
        {"shell-desktop-light", desktop, false, "", shell},
        {"shell-unreachable-dark", desktop, true, "", shellUnreachable},
        {"shell-phone-dark", phone, true, "", shell},
        {"shell-smallest-desktop-dark", smallest, true, "", shell},
        {"shell-phone-light", phone, false, "", shell},
        {"shell-mail-section-dark", desktop, true, "mailSection", shell},
        {"shell-open-chat-phone-dark", phone, true, "openChat", shell},
        {"popup-standard-status-dark", desktop, true, "standardStatusPopup", shell},
        {"popup-standard-status-light", desktop, false, "standardStatusPopup", shell},
        {"popup-x-status-dark", desktop, true, "xStatusPopup", shell},
        {"popup-x-status-light", desktop, false, "xStatusPopup", shell},
        {"dialog-sign-out-dark", desktop, true, "signOutDialog", shell},
        {"dialog-recovery-dark", desktop, true, "recoveryDialog", shell},
        {"dialog-recovery-light", desktop, false, "recoveryDialog", shell},
        {"list-typing-dark", desktop, true, "", typingList},
        {"chat-desktop-dark", desktop, true, "", openChat(bob)},
        {"chat-desktop-light", desktop, false, "", openChat(bob)},
        {"chat-phone-dark", phone, true, "", openChat(bob)},
        {"chat-phone-light", phone, false, "", openChat(bob)},
        {"chat-saved-messages-dark", desktop, true, "", openChat(QStringLiteral("alice@localhost"))},
        {"chat-typing-dark", desktop, true, "", typingChat},
        {"composer-reply-dark", desktop, true, "", replying},
        {"composer-reply-light", desktop, false, "", replying},
        {"composer-edit-dark", desktop, true, "", editing},
        {"composer-edit-phone-light", phone, false, "", editing},
        {"composer-plus-menu-dark", desktop, true, "plusMenu", openChat(bob)},
        {"composer-recording-dark", desktop, true, "recording", openChat(bob)},
        {"composer-recording-light", desktop, false, "recording", openChat(bob)},
        {"message-actions-dark", desktop, true, "messageActions", openChat(bob)},
        {"chat-more-menu-dark", desktop, true, "moreChatMenu", openChat(bob)},
        {"smiley-picker-dark", desktop, true, "smileyPicker", openChat(bob)},
        {"smiley-picker-light", desktop, false, "smileyPicker", openChat(bob)},
        {"dialog-new-chat-dark", desktop, true, "newChatDialog", shell},
        {"dialog-new-chat-light", desktop, false, "newChatDialog", shell},
        {"dialog-new-chat-phone-dark", phone, true, "newChatDialog", shell},
        {"dialog-update-dark", desktop, true, "", shell, offerDark},
        {"dialog-update-light", desktop, false, "", shell, offerLight},
        {"badge-update-dark", desktop, true, "", shell, offerDark},
        {"badge-update-phone-light", phone, false, "", shell, offerLight},
        {"badge-up-to-date-dark", desktop, true, "", shell, upToDate},
        {"badge-up-to-date-light", desktop, false, "", shell, upToDate},
        {"badge-checking-dark", desktop, true, "", shell, checking},
    };
}

void ScreenGallery::start() {
    // A QCoro task starts running at once and carries on when the returned object is dropped. This
    // call therefore comes back at the first wait, and the outcome arrives through finished.
    run();
}

QCoro::Task<> ScreenGallery::run() {
    // A folder that cannot be created makes the final result false, but the scenes still run.
    bool allSaved = QDir().mkpath(directory_);
    int number = 1;
    for (const Scene &scene : scenes()) {
        // The window can go away while the coroutine is suspended, so it is tested at the start of
        // a scene and again before the picture.
        if (!window_)
            break;
        // The app offers a toggle here, so it is used only when the current theme differs from the
        // wanted one.
        if (root_.darkMode() != scene.dark)
            root_.toggleDarkMode();
        window_->resize(scene.size);
        // Every scene starts from a fresh screen: nothing of the last one
        // (section, open popups, errors) carries over.
        root_.showLogin();
        scene.prepare(root_);
        // Lets the screen build, lay out at the new size and finish the
        // theme's cross-fade before the overlay opens and the picture is taken.
        auto building = settle(350);
        co_await std::move(building);
        // Reported only after the screen has been built, so that the dialog or badge appears on
        // the finished shell. Without an updater the scene is still photographed, just without the
        // report.
        if (scene.report && updater_) {
            scene.report(*updater_);
            auto reporting = settle(450);
            co_await std::move(reporting);
        }
        if (!scene.overlay.isEmpty()) {
            // Functions declared in QML without parameter types take QVariant arguments, so both
            // strings are wrapped; the call is resolved by name at run time.
            QMetaObject::invokeMethod(window_, "showForGallery", Q_ARG(QVariant, scene.overlay),
                                      Q_ARG(QVariant, sampleRecoveryCode));
            auto opening = settle(450);
            co_await std::move(opening);
        }
        if (!window_)
            break;
        // The number is padded to two digits, so files sort in scene order: the third scene
        // becomes "03-login-error-dark.png".
        const QString path =
            QDir(directory_).filePath(QStringLiteral("%1-%2.png").arg(number++, 2, 10, QLatin1Char('0')).arg(scene.name));
        const QImage image = window_->grabWindow();
        // A failed grab or save is written to stderr and remembered in allSaved, and the remaining
        // scenes still get their turn.
        if (image.isNull() || !image.save(path)) {
            QTextStream(stderr) << "[main] could not write " << path << '\n';
            allSaved = false;
        } else {
            QTextStream(stdout) << "[main] gallery: " << path << Qt::endl;
        }
        QMetaObject::invokeMethod(window_, "showForGallery", Q_ARG(QVariant, QString()), Q_ARG(QVariant, QString()));
    }
    // Also false when the window disappeared and cut the loop short, even if the pictures taken
    // until then were saved.
    Q_EMIT finished(allSaved && window_);
}

} // namespace ostrel
