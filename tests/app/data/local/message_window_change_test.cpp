/*
 * Runs MessageWindowChange::applyTo over a table of held windows and compares the messages left,
 * by their bodies, with the expected order. The order is by timestamp and then by id, both
 * descending, whatever order the change lists its messages in.
 */
#include "data/local/message_window_change.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ostrel {
namespace {

// A held message: its body names it, "body@timestamp#id".
ChatMessage held(qint64 id, qint64 timestamp, const QString &body = QString()) {
    ChatMessage m;
    m.id = id;
    m.timestamp = timestamp;
    m.body = body.isEmpty() ? QStringLiteral("%1@%2").arg(id).arg(timestamp) : body;
    return m;
}

QStringList bodies(const QList<ChatMessage> &window) {
    QStringList list;
    for (const ChatMessage &m : window)
        list << m.body;
    return list;
}

struct ApplyCase {
    std::string name;
    QList<ChatMessage> before;
    MessageWindowChange change;
    QStringList after;
};

TEST(MessageWindowChangeApply, KeepsTheStoreOrderNewestFirst) {
    // Ids 1..3 at times 10, 20, 20: among equal times the later stored is newer.
    const QList<ChatMessage> window = {held(3, 20), held(2, 20), held(1, 10)};
    // Two cases traced: held(4, 20) ties with ids 3 and 2 at time 20, and the higher id puts it
    // first; held(0, 15) lands between 2@20 and 1@10 in spite of its low id, because time counts
    // before id. An upsert with a known id replaces that message: id 1 moved from time 10 to 25
    // goes to the front and leaves no copy behind.
    const std::vector<ApplyCase> cases = {
        {"nothing changed", window, {}, {"3@20", "2@20", "1@10"}},
        {"a whole window replaces what was held", window,
         {.replacesWindow = true, .upserted = {held(9, 90), held(8, 80)}}, {"9@90", "8@80"}},
        {"a whole empty window empties it", window, {.replacesWindow = true}, {}},
        {"a new message goes first", window, {.upserted = {held(4, 30)}}, {"4@30", "3@20", "2@20", "1@10"}},
        {"an equal time stored later goes before", window, {.upserted = {held(4, 20)}},
         {"4@20", "3@20", "2@20", "1@10"}},
        {"an older message in between", window, {.upserted = {held(0, 15)}}, {"3@20", "2@20", "0@15", "1@10"}},
        {"an edit replaces in place", window, {.upserted = {held(2, 20, "edited")}}, {"3@20", "edited", "1@10"}},
        {"a changed time moves the message", window, {.upserted = {held(1, 25, "moved")}},
         {"moved", "3@20", "2@20"}},
        {"removals, unknown ids ignored", window, {.removedIds = {2, 77}}, {"3@20", "1@10"}},
        {"one in, the oldest out", window, {.upserted = {held(4, 30)}, .removedIds = {1}},
         {"4@30", "3@20", "2@20"}},
        {"several at once, in any order", {},
         {.upserted = {held(1, 10), held(3, 30), held(2, 20)}}, {"3@30", "2@20", "1@10"}},
    };
    for (const ApplyCase &c : cases) {
        // Adds the case name to a failure, since the loop runs all cases in one test.
        SCOPED_TRACE(c.name);
        // applyTo() changes the list in place, so it works on a copy and the table stays as
        // written.
        QList<ChatMessage> applied = c.before;
        c.change.applyTo(applied);
        EXPECT_EQ(bodies(applied), c.after);
    }
}

} // namespace
} // namespace ostrel
