/*
 * Pins the text form of two enums, which is the type name, a dot and the enumerator name, so that
 * a changed string shows up here.
 */
#include "domain/connection_status.h"
#include "domain/xmpp_event_type.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace ostrel {
namespace {

TEST(VocabularyText, ConnectionStatusNamesItsValue) {
    EXPECT_EQ(toString(ConnectionStatus::disconnected), QStringLiteral("ConnectionStatus.disconnected"));
    EXPECT_EQ(toString(ConnectionStatus::connecting), QStringLiteral("ConnectionStatus.connecting"));
    EXPECT_EQ(toString(ConnectionStatus::connected), QStringLiteral("ConnectionStatus.connected"));
}

TEST(VocabularyText, XmppEventTypeNamesItsValue) {
    // The names are written out by hand next to their values, so renaming an enumerator without
    // its text fails. A new enumerator is not checked until it gets a row here.
    const std::vector<std::pair<XmppEventType, const char *>> names = {
        {XmppEventType::connected, "connected"},
        {XmppEventType::disconnected, "disconnected"},
        {XmppEventType::reconnecting, "reconnecting"},
        {XmppEventType::authFailed, "authFailed"},
        {XmppEventType::message, "message"},
        {XmppEventType::edited, "edited"},
        {XmppEventType::retracted, "retracted"},
        {XmppEventType::presence, "presence"},
        {XmppEventType::chatState, "chatState"},
        {XmppEventType::delivered, "delivered"},
        {XmppEventType::displayed, "displayed"},
        {XmppEventType::subscriptionGranted, "subscriptionGranted"},
        {XmppEventType::conversationDeleted, "conversationDeleted"},
        {XmppEventType::keyBackupRequired, "keyBackupRequired"},
    };
    // The prefix is added here, so the row for presence expects "XmppEventType.presence".
    for (const auto &[type, name] : names)
        EXPECT_EQ(toString(type), QStringLiteral("XmppEventType.") + QLatin1String(name));
}

} // namespace
} // namespace ostrel
