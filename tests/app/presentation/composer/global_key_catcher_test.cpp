#include "presentation/composer/global_key_catcher.h"

#include "fake_recorder.h"

#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace ostrel {
namespace {

// A window with the message field and one other text field, the catcher
// watching it for a composer on bob@x.
class GlobalKeyCatcherTest : public ::testing::Test {
protected:
    GlobalKeyCatcherTest() {
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            Item {
                width: 300; height: 100
                TextInput { objectName: "field"; width: 300; height: 20 }
                TextInput { objectName: "other"; y: 30; width: 300; height: 20 }
                TextInput { objectName: "readOnly"; y: 60; width: 300; height: 20; readOnly: true; text: "x" }
            }
        )",
                          QUrl());
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        EXPECT_TRUE(root) << component.errorString().toStdString();
        root->setParentItem(window.contentItem());
        window.resize(300, 100);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));

        chat.setState([] {
            ChatState state;
            state.activeChatJid = QStringLiteral("bob@x");
            return state;
        }());
        composer.setChat(&chat);
        composer.setChatJid(QStringLiteral("bob@x"));
        chatStates.clear();

        catcher.setWindow(&window);
        catcher.setField(item("field"));
        catcher.setComposer(&composer);
        catcher.setOverlays(&overlays);
    }

    QQuickItem *item(const char *name) { return root->findChild<QQuickItem *>(QLatin1String(name)); }

    QStringList chatStates;
    ChatViewModel chat{ChatViewModel::Services{
        .dispatch = [](ChatEvent) {},
        .closeChat = [] {},
        .sendChatState = [this](const QString &, const QString &state) { chatStates.append(state); },
        .searchUsers = {},
        .uploadHost = {},
    }};
    ComposerController composer;
    Overlays overlays;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    GlobalKeyCatcher catcher;
};

TEST_F(GlobalKeyCatcherTest, ALetterTypedWithNothingFocusedGoesIntoTheField) {
    QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(&window, &event);
    EXPECT_TRUE(event.isAccepted());
    EXPECT_EQ(composer.text(), "a");
    EXPECT_EQ(chatStates, QStringList{"composing"});
}

TEST_F(GlobalKeyCatcherTest, KeysThatAreNotTextOrHaveAModifierAreLeftAlone) {
    const struct {
        int key;
        QString text;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {Qt::Key_C, QStringLiteral("\x03"), Qt::ControlModifier},
        {Qt::Key_V, QStringLiteral("v"), Qt::ControlModifier},
        {Qt::Key_V, QStringLiteral("v"), Qt::MetaModifier},
        {Qt::Key_F, QStringLiteral("f"), Qt::AltModifier},
        {Qt::Key_Tab, QStringLiteral("\t"), Qt::NoModifier},
        {Qt::Key_Escape, QStringLiteral("\x1b"), Qt::NoModifier},
        {Qt::Key_Shift, QString(), Qt::ShiftModifier},
    };
    for (const auto &c : cases) {
        QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, c.text);
        EXPECT_FALSE(catcher.take(event)) << c.key;
    }
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_FALSE(catcher.take(release));
    EXPECT_EQ(composer.text(), "");
}

TEST_F(GlobalKeyCatcherTest, ShiftedLettersAndOtherScriptsAreText) {
    QKeyEvent capital(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"));
    EXPECT_TRUE(catcher.take(capital));
    EXPECT_EQ(composer.text(), "A");
    composer.setText(QString());
    QKeyEvent cyrillic(QEvent::KeyPress, 0x0436, Qt::NoModifier, QStringLiteral("ж"));
    EXPECT_TRUE(catcher.take(cyrillic));
    EXPECT_EQ(composer.text(), "ж");
}

TEST_F(GlobalKeyCatcherTest, NotWhileADialogIsOpen) {
    QObject dialog;
    overlays.push(&dialog);
    QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_FALSE(catcher.take(event));
}

TEST_F(GlobalKeyCatcherTest, NotWhileAnotherFieldOrTheFieldItselfHasFocus) {
    QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    item("other")->forceActiveFocus();
    ASSERT_TRUE(item("other")->hasActiveFocus());
    EXPECT_FALSE(catcher.take(event));
    item("field")->forceActiveFocus();
    ASSERT_TRUE(item("field")->hasActiveFocus());
    EXPECT_FALSE(catcher.take(event));
    // A read-only text takes no typing: the key goes to the field.
    item("readOnly")->forceActiveFocus();
    EXPECT_TRUE(catcher.take(event));
}

TEST_F(GlobalKeyCatcherTest, NotWhileRecordingOrForALeftConversation) {
    QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    composer.setRecorder(std::make_unique<testing::FakeRecorder>(std::make_shared<QStringList>()));
    composer.startRecording();
    ASSERT_TRUE(composer.recording());
    EXPECT_FALSE(catcher.take(event));
    composer.cancelRecording();
    // A composer whose conversation is no longer the open one (fading out).
    catcher.setEnabled(false);
    EXPECT_FALSE(catcher.take(event));
    EXPECT_EQ(composer.text(), "");
}

TEST_F(GlobalKeyCatcherTest, TheCharacterReplacesTheFieldsSelection) {
    item("field")->setProperty("text", QStringLiteral("hello"));
    composer.setText(QStringLiteral("hello"));
    QMetaObject::invokeMethod(item("field"), "select", Q_ARG(int, 1), Q_ARG(int, 4));
    QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_TRUE(catcher.take(event));
    EXPECT_EQ(composer.text(), "hao");
}

} // namespace
} // namespace ostrel
