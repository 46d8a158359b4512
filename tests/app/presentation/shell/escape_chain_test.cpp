/*
 * Checks what one press of Escape closes. The chain first closes the topmost overlay; with none
 * open it asks its handlers from the newest to the oldest until one returns true, and if none does
 * it signals that the active conversation should close. Popups, handlers and that signal all write
 * to one log, so each test compares the exact order of what happened. The later tests cover
 * handlers added from script, the filter for key events of a window and the overlay stack by
 * itself.
 */
#include "presentation/shell/escape_chain.h"
#include "presentation/shell/overlays.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QKeyEvent>
#include <QStringList>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace ostrel {
namespace {

// Stands in for a popup: close() is what the chain calls on it.
class FakePopup : public QObject {
    Q_OBJECT
public:
    explicit FakePopup(QString name, QStringList &log) : name_(std::move(name)), log_(log) {}
    // The overlay stack can't know this class, so close() has to be reachable through the
    // meta-object. Q_INVOKABLE puts it there.
    Q_INVOKABLE void close() { log_.append(QStringLiteral("close ") + name_); }

private:
    QString name_;
    // Refers to the test's own list, which must outlive the popup.
    QStringList &log_;
};

struct Fixture {
    Fixture() {
        chain.setOverlays(&overlays);
        QObject::connect(&chain, &EscapeChain::closeActiveChat,
                         [this] { log.append(QStringLiteral("close chat")); });
    }
    // The flag is captured by reference, so a test can change a handler's answer between two
    // presses without adding it again. The bool must therefore outlive the last handle(). The
    // number returned is what remove() takes.
    int addHandler(const QString &name, bool &dismisses) {
        return chain.add([this, name, &dismisses] {
            log.append(name);
            return dismisses;
        });
    }

    // Declared first and so destroyed last, since the handlers and the connection held by the
    // chain write to it. For the same reason overlays comes before the chain that points to it.
    QStringList log;
    Overlays overlays;
    EscapeChain chain;
};

TEST(EscapeChainTest, OverlaysCloseFirstThenHandlersNewestFirstThenTheConversation) {
    Fixture f;
    // Needed for the last step: without an active conversation the chain has nothing to close once
    // the handlers have passed.
    f.chain.setHasActiveChat(true);
    bool olderDismisses = true;
    bool newerDismisses = true;
    f.addHandler(QStringLiteral("older"), olderDismisses);
    f.addHandler(QStringLiteral("newer"), newerDismisses);
    FakePopup dialog(QStringLiteral("dialog"), f.log);
    FakePopup menu(QStringLiteral("menu"), f.log);
    f.overlays.push(&dialog);
    f.overlays.push(&menu);

    // Each press closes one thing, the most recent first.
    const QStringList expected[] = {
        {QStringLiteral("close menu")},
        {QStringLiteral("close dialog")},
        {QStringLiteral("newer")},
    };
    for (const QStringList &step : expected) {
        f.log.clear();
        EXPECT_TRUE(f.chain.handle());
        EXPECT_EQ(f.log, step);
    }
    EXPECT_EQ(f.overlays.count(), 0);

    // Returning false passes the press on, so older is asked as well. It returns true and thereby
    // keeps the conversation open.
    newerDismisses = false;
    f.log.clear();
    f.chain.handle();
    EXPECT_EQ(f.log, (QStringList{QStringLiteral("newer"), QStringLiteral("older")}));

    olderDismisses = false;
    f.log.clear();
    f.chain.handle();
    EXPECT_EQ(f.log, (QStringList{QStringLiteral("newer"), QStringLiteral("older"),
                                  QStringLiteral("close chat")}));
}

TEST(EscapeChainTest, WithNothingToCloseTheKeyIsStillTaken) {
    Fixture f;
    // True even though nothing was closed, so the result says that the key was taken and not that
    // something happened.
    EXPECT_TRUE(f.chain.handle());
    EXPECT_TRUE(f.log.isEmpty());
}

TEST(EscapeChainTest, RemovedHandlersAreSkipped) {
    Fixture f;
    f.chain.setHasActiveChat(true);
    bool dismisses = true;
    const int token = f.addHandler(QStringLiteral("composer"), dismisses);
    f.chain.remove(token);
    f.chain.handle();
    EXPECT_EQ(f.log, QStringList{QStringLiteral("close chat")});
}

TEST(EscapeChainTest, ScriptHandlersAreRemovedByTheSameFunction) {
    QJSEngine engine;
    Fixture f;
    f.chain.setHasActiveChat(true);
    engine.globalObject().setProperty(QStringLiteral("chain"), engine.newQObject(&f.chain));
    // An object without a parent that is wrapped by newQObject() belongs to the engine's garbage
    // collector. The chain is a member of the fixture, so the engine must be told not to delete
    // it.
    QJSEngine::setObjectOwnership(&f.chain, QJSEngine::CppOwnership);
    // Script code removes a handler by passing the function itself, where C++ uses the number from
    // add(). The calls add up to "pass,dismiss,pass": the first press stops at dismiss, the second
    // finds only pass and goes on to the conversation.
    const QJSValue result = engine.evaluate(QStringLiteral(R"(
        var calls = [];
        function dismiss() { calls.push("dismiss"); return true; }
        function pass() { calls.push("pass"); return false; }
        chain.add(dismiss);
        chain.add(pass);
        chain.handle();              // pass, then dismiss stops the walk
        chain.remove(dismiss);
        chain.handle();              // pass, then the conversation closes
        calls.join(","))"));
    ASSERT_FALSE(result.isError()) << result.toString().toStdString();
    EXPECT_EQ(result.toString(), QStringLiteral("pass,dismiss,pass"));
    EXPECT_EQ(f.log, QStringList{QStringLiteral("close chat")});
}

TEST(EscapeChainTest, TakesEscapePressesOfItsWindowOnly) {
    Fixture f;
    f.chain.setHasActiveChat(true);
    QWindow window;
    f.chain.setWindow(&window);

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The last argument marks this as an auto-repeat, the kind of press sent while the key is held
    // down. It must close nothing, or one long press would close one thing after another.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(&window, &escape);
    QCoreApplication::sendEvent(&window, &repeat);
    QCoreApplication::sendEvent(&window, &other);

    // One entry for three events: the repeat and the letter key leave no trace.
    EXPECT_EQ(f.log, QStringList{QStringLiteral("close chat")});
    EXPECT_TRUE(escape.isAccepted());

    // A null window detaches the chain from the old one, so the next Escape sent there adds
    // nothing to the log.
    f.chain.setWindow(nullptr);
    QKeyEvent later(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &later);
    EXPECT_EQ(f.log.size(), 1);
}

TEST(OverlaysTest, ForgetsOverlaysThatCloseOrVanish) {
    QStringList log;
    Overlays overlays;
    FakePopup kept(QStringLiteral("kept"), log);
    auto vanishing = std::make_unique<FakePopup>(QStringLiteral("vanishing"), log);
    overlays.push(&kept);
    overlays.push(vanishing.get());
    overlays.push(&kept); // opened again: moves to the top
    EXPECT_EQ(overlays.count(), 2);
    EXPECT_EQ(overlays.top(), &kept);

    // Destroying a popup takes it off the stack with no call to remove(), so no dangling pointer
    // is left to close later.
    vanishing.reset();
    EXPECT_EQ(overlays.count(), 1);
    overlays.remove(&kept);
    EXPECT_EQ(overlays.count(), 0);
    EXPECT_FALSE(overlays.closeTop());
    // remove() only forgets the popup and never calls its close(), so the log stays empty.
    EXPECT_TRUE(log.isEmpty());
}

} // namespace
} // namespace ostrel

#include "escape_chain_test.moc"
