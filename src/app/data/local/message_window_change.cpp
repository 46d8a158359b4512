/*
 * Replays one delivery on the list a subscriber holds: a full window replaces it, otherwise the
 * affected messages are taken out and the upserted ones inserted at their sorted place.
 */
#include "data/local/message_window_change.h"

#include "data/local/message_place.h"

#include <QSet>

#include <algorithm>

namespace ostrel {

void MessageWindowChange::applyTo(QList<ChatMessage> &window) const {
    if (replacesWindow) {
        window = upserted;
        return;
    }
    if (upserted.isEmpty() && removedIds.isEmpty())
        return;
    QSet<qint64> leaving(removedIds.cbegin(), removedIds.cend());
    // A changed message also leaves its old position first, so it cannot appear twice, or stay out
    // of order if its time changed.
    for (const ChatMessage &message : upserted)
        leaving.insert(message.id);
    window.removeIf([&leaving](const ChatMessage &held) { return leaving.contains(held.id); });
    const auto newerFirst = [](const ChatMessage &a, const ChatMessage &b) {
        return MessagePlace::of(a) > MessagePlace::of(b);
    };
    for (const ChatMessage &message : upserted)
        window.insert(std::lower_bound(window.begin(), window.end(), message, newerFirst), message);
}

} // namespace ostrel
