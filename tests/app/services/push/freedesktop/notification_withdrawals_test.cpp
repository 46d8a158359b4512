/*
 * Plays sequences of events into NotificationWithdrawals and checks after each one which chats'
 * notifications are to be withdrawn. An event is one of four small structs in a variant, and
 * apply() turns it into the matching call and the answer into a list of JIDs. Each case starts
 * with a fresh object, and steps that should withdraw nothing are checked like the rest. No bus or
 * notification server takes part.
 */
#include "services/push/freedesktop/notification_withdrawals.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <variant>

namespace ostrel {
namespace {

// One thing that happens to the withdrawals, and the chats whose
// notifications it withdraws.
struct Show {
    QString jid;
};
// The full list of chats at one moment, not a change to it: a chat that is left out counts as
// read.
struct Counts {
    QHash<QString, qint64> unread;
    std::optional<QString> open;
};
struct Active {
    bool active;
};
struct Forget {
    QString jid;
};
using Event = std::variant<Show, Counts, Active, Forget>;

// The list is the exact answer to the event; when empty, nothing may be withdrawn.
struct Step {
    Event event;
    QStringList withdrawn;
};

struct Case {
    const char *name;
    QList<Step> steps;
};

const QString a = QStringLiteral("anna@example.org");
const QString b = QStringLiteral("boris@example.org");

QStringList apply(NotificationWithdrawals &withdrawals, const Event &event) {
    // A true from shown() means that the chat is being read right now, so its new notification
    // goes at once.
    if (const auto *show = std::get_if<Show>(&event))
        return withdrawals.shown(show->jid) ? QStringList{show->jid} : QStringList{};
    if (const auto *counts = std::get_if<Counts>(&event))
        return withdrawals.noteConversations({.unreadByJid = counts->unread, .openChat = counts->open});
    if (const auto *active = std::get_if<Active>(&event))
        return withdrawals.setAppActive(active->active);
    // Gives no answer; its effect shows in the steps that follow. std::get throws for another
    // type, so a new kind of event needs its own branch above.
    withdrawals.forget(std::get<Forget>(event).jid);
    return {};
}

TEST(NotificationWithdrawals, WithdrawsWhatTheUserHasRead) {
    // Two things withdraw a notification. One is a count that was above zero and drops: 1 then 0
    // does it, 0 then 0 does not. The other is its chat being open while the app is active, even
    // with a count of 1. A fresh object takes the app as inactive.
    const QList<Case> cases = {
        {"the unread count rises after the notification, then drops to zero",
         {{Show{a}, {}}, {Counts{{{a, 1}}, {}}, {}}, {Counts{{{a, 0}}, {}}, {a}}}},
        {"the unread count rises before the notification, then drops to zero",
         {{Counts{{{a, 1}}, {}}, {}}, {Show{a}, {}}, {Counts{{{a, 0}}, {}}, {a}}}},
        {"a chat read elsewhere vanishes from the list",
         {{Show{a}, {}}, {Counts{{{a, 2}}, {}}, {}}, {Counts{{}, {}}, {a}}}},
        {"a chat that never had unread messages keeps its notification",
         {{Show{a}, {}}, {Counts{{{a, 0}}, {}}, {}}, {Counts{{{a, 0}, {b, 3}}, {}}, {}}}},
        {"a chat open in a window without focus keeps its notification until the app is active",
         {{Counts{{{a, 0}}, a}, {}}, {Show{a}, {}}, {Counts{{{a, 0}}, a}, {}}, {Active{true}, {a}}}},
        {"the app active with another chat open keeps it until that chat opens",
         {{Show{a}, {}}, {Active{true}, {}}, {Counts{{{a, 1}}, b}, {}}, {Counts{{{a, 1}}, a}, {a}}}},
        {"a notification of the chat on screen in the active app is read at once",
         {{Active{true}, {}}, {Counts{{{a, 0}}, a}, {}}, {Show{a}, {a}}}},
        {"the app going inactive withdraws nothing",
         {{Show{a}, {}}, {Counts{{{a, 0}}, a}, {}}, {Active{false}, {}}}},
        {"only the chat whose count dropped",
         {{Show{a}, {}}, {Show{b}, {}}, {Counts{{{a, 1}, {b, 1}}, {}}, {}}, {Counts{{{a, 1}, {b, 0}}, {}}, {b}}}},
        {"both chats read at once, in a stable order",
         {{Show{b}, {}}, {Show{a}, {}}, {Counts{{{a, 1}, {b, 1}}, {}}, {}}, {Counts{{}, {}}, {a, b}}}},
        {"a withdrawn notification is withdrawn once",
         {{Show{a}, {}}, {Counts{{{a, 1}}, {}}, {}}, {Counts{{{a, 0}}, {}}, {a}}, {Counts{{{a, 0}}, {}}, {}}}},
        {"a new notification after a withdrawal waits for its own unread count",
         {{Show{a}, {}},
          {Counts{{{a, 1}}, {}}, {}},
          {Counts{{{a, 0}}, {}}, {a}},
          {Show{a}, {}},
          {Counts{{{a, 0}}, {}}, {}},
          {Counts{{{a, 1}}, {}}, {}},
          {Counts{{{a, 0}}, {}}, {a}}}},
        {"a notification the user closed is not withdrawn",
         {{Show{a}, {}}, {Counts{{{a, 1}}, {}}, {}}, {Forget{a}, {}}, {Counts{{{a, 0}}, {}}, {}}}},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        NotificationWithdrawals withdrawals;
        for (qsizetype i = 0; i < testCase.steps.size(); ++i) {
            // A failure then names the case and the step, counted from 0.
            SCOPED_TRACE(i);
            EXPECT_EQ(apply(withdrawals, testCase.steps[i].event), testCase.steps[i].withdrawn);
        }
    }
}

} // namespace
} // namespace ostrel
