/*
 * Tracks the places of a conversation's newest messages, up to limit_, and reports how each commit
 * or growth changes that window. order_ sorts the places and places_ finds them by id, so take()
 * and drop() update both. follow() and grow() work from the held places and fall back to reload()
 * when they cannot. stale_ stays true if the store throws midway, which makes the next call
 * reload.
 */
#include "data/local/message_window.h"

#include "data/local/chat_store.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace ostrel {
namespace {

QList<ChatMessage> newestFirst(const QHash<qint64, ChatMessage> &messages) {
    QList<ChatMessage> list = messages.values();
    std::sort(list.begin(), list.end(),
              [](const ChatMessage &a, const ChatMessage &b) { return MessagePlace::of(a) > MessagePlace::of(b); });
    return list;
}

} // namespace

MessageWindow::MessageWindow(QString chatJid, int limit) : chatJid_(std::move(chatJid)), limit_(std::max(limit, 1)) {}

// The id must not be held already: places_ would overwrite its old place while order_ kept it.
void MessageWindow::take(const ChatMessage &message) {
    const MessagePlace place = MessagePlace::of(message);
    order_.insert(place);
    places_.insert(message.id, place);
}

void MessageWindow::drop(qint64 id) {
    const auto found = places_.constFind(id);
    if (found == places_.cend())
        return;
    order_.erase(found.value());
    places_.erase(found);
}

MessageWindowChange MessageWindow::reload(ChatStore &store) {
    stale_ = true;
    // One more than the window tells whether older messages exist.
    QList<ChatMessage> messages = store.messages(chatJid_, limit_ + 1);
    // With limit_ 50, 51 messages are requested; a 51st proves older ones exist and is then
    // removed from the list.
    hasOlder_ = messages.size() > limit_;
    if (hasOlder_)
        messages.removeLast();
    order_.clear();
    places_.clear();
    for (const ChatMessage &message : messages)
        take(message);
    stale_ = false;
    return {.replacesWindow = true, .upserted = std::move(messages), .hasOlder = hasOlder_};
}

MessageWindowChange MessageWindow::follow(ChatStore &store, const ChatMessagesChange &change) {
    // More touched messages than the window holds: reading the window is cheaper.
    if (stale_ || change.all || change.ids.size() > limit_ || (hasOlder_ && order_.empty()))
        return reload(store);
    stale_ = true;
    MessageWindowChange result = followTouched(store, change);
    stale_ = false;
    return result;
}

MessageWindowChange MessageWindow::followTouched(ChatStore &store, const ChatMessagesChange &change) {
    // Whatever is not older than the oldest held message is newer than every
    // message outside the window, so it belongs in it.
    const std::optional<MessagePlace> floor = hasOlder_ ? std::optional(*order_.begin()) : std::nullopt;
    QSet<qint64> heldBefore;
    QHash<qint64, ChatMessage> entered;
    for (qint64 id : change.ids) {
        if (holds(id)) {
            heldBefore.insert(id);
            drop(id);
        }
        const std::optional<ChatMessage> message = store.messageById(id);
        // A held message was dropped above, so skipping it here gets it reported as removed.
        if (!message || message->chatJid != chatJid_ || message->isRetracted)
            continue;
        if (floor && MessagePlace::of(*message) < *floor)
            continue;
        take(*message);
        entered.insert(id, *message);
    }
    QList<qint64> removed;
    // With limit_ 3 and places at times 10, 20 and 30, a new message at 40 pushes out 10. That one
    // did not enter in this pass, so it joins heldBefore and is reported as removed.
    while (qsizetype(order_.size()) > limit_) {
        const qint64 oldest = order_.begin()->id;
        drop(oldest);
        hasOlder_ = true;
        if (!entered.remove(oldest))
            heldBefore.insert(oldest);
    }
    // Without a floor nothing older was outside the window, so there is nothing to refill from.
    if (floor && qsizetype(order_.size()) < limit_)
        refillBelow(store, *floor, entered);
    for (qint64 id : std::as_const(heldBefore)) {
        // Touched messages that are still held go out as upserted, not as removed.
        if (!holds(id))
            removed.append(id);
    }
    return {.upserted = newestFirst(entered), .removedIds = std::move(removed), .hasOlder = hasOlder_};
}

void MessageWindow::refillBelow(ChatStore &store, MessagePlace floor, QHash<qint64, ChatMessage> &entered) {
    // With limit_ 50 and 48 held, 2 are missing and 3 are requested; the third only decides
    // hasOlder_.
    const int missing = limit_ - int(order_.size());
    QList<ChatMessage> older = store.messagesOlderThan(chatJid_, floor, missing + 1);
    hasOlder_ = older.size() > missing;
    if (hasOlder_)
        older.removeLast();
    for (const ChatMessage &message : std::as_const(older)) {
        take(message);
        entered.insert(message.id, message);
    }
}

MessageWindowChange MessageWindow::grow(ChatStore &store, int more) {
    limit_ += std::max(more, 0);
    if (stale_ || (hasOlder_ && order_.empty()))
        return reload(store);
    // The whole conversation is held already, so the larger limit only makes room for later
    // messages.
    if (!hasOlder_)
        return {.hasOlder = false};
    stale_ = true;
    QHash<qint64, ChatMessage> entered;
    refillBelow(store, *order_.begin(), entered);
    stale_ = false;
    return {.upserted = newestFirst(entered), .hasOlder = hasOlder_};
}

} // namespace ostrel
