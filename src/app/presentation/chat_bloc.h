#pragma once

#include "data/local/chat_watch.h"
#include "data/local/message_window_watch.h"
#include "data/network/presence_prefs.h"
#include "domain/chat_event.h"
#include "domain/chat_state.h"
#include "presentation/state_stream.h"
#include "domain/state_stream_subscription.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace ostrel {

class ChatDatabase;
class ConversationService;
class Notifier;
class WindowFocus;

// The controller between the views and the rest of one account: turns each
// ChatEvent into calls on the messaging service and the chat store, mirrors
// the stored conversation list and a window of the open conversation's newest
// messages (one page, growing a page at a time on LoadOlderMessages) into the
// published ChatState, restores and publishes the own presence, and decides
// which incoming messages deserve a local notification.
//
// Every operation runs on the UI event loop. dispatch() starts the event's
// work and returns; a failing step is logged and leaves the state as it was.
// All four collaborators must outlive the controller; work still waiting when
// it is destroyed is dropped on resumption.
class ChatBloc {
public:
    // `windowFocus` may be null (then the window always counts as focused).
    ChatBloc(WindowFocus *windowFocus, ChatDatabase &database, ConversationService &service,
             PresenceStore &presenceStore, Notifier &notifier);
    ~ChatBloc();

    ChatBloc(const ChatBloc &) = delete;
    ChatBloc &operator=(const ChatBloc &) = delete;

    // Starts handling `event` and returns at once. Events are not queued: two
    // in a row may interleave where they wait.
    void dispatch(ChatEvent event);
    // Closes the open conversation (the views' close, not an event).
    void _closeChat();
    // Stops the four subscriptions, then closes the state stream.
    QCoro::Task<> close();

    const ChatState &state() const { return stream_.state(); }
    StateStream<ChatState> &stream() { return stream_; }

private:
    QCoro::Task<> _handle(ChatEvent event);
    QCoro::Task<> _on(ConnectionChanged event);
    QCoro::Task<> _on(XmppEventReceived event);
    QCoro::Task<> _on(SetOwnPresence event);
    QCoro::Task<> _on(RetryMessage event);
    QCoro::Task<> _on(DeleteConversation event);
    QCoro::Task<> _on(DeleteMessage event);
    QCoro::Task<> _on(EditMessage event);
    QCoro::Task<> _on(CancelReply event);
    QCoro::Task<> _on(StartEdit event);
    QCoro::Task<> _on(ReplyMessage event);
    QCoro::Task<> _on(SendMedia event);
    QCoro::Task<> _on(SendVoiceMessage event);
    QCoro::Task<> _on(SendMessage event);
    QCoro::Task<> _on(CreateChat event);
    QCoro::Task<> _on(SelectChat event);
    QCoro::Task<> _on(LoadOlderMessages event);

    QCoro::Task<> _selectChat(QString jid);
    QCoro::Task<> _markRead(QString jid);
    QCoro::Task<> _refreshSessions();
    QCoro::Task<> _restoreOwnPresence();
    QCoro::Task<> _notifyIfNeeded(XmppEvent event);
    QCoro::Task<> _hydrate();

    void _subscribe();
    void _onSessionsDelivered(const QList<ChatSession> &sessions);
    void _onServiceState(const XmppEvent &event);
    void _emitSessions(const QList<ChatSession> &sessions);
    void _emitOwnJidIfMissing();
    void _clearReplyAndEdit();
    void _watchMessages(const QString &jid);
    // Runs `task` to its end without a waiter, logging a failure under `what`.
    static QCoro::Task<> _detach(QCoro::Task<> task, QString what);

    WindowFocus *windowFocus_;
    ChatDatabase &database_;
    ConversationService &service_;
    PresenceStore &presenceStore_;
    Notifier &notifier_;

    StateStream<ChatState> stream_;
    OwnPresence ownPresence_{};
    ChatWatch sessionsWatch_;
    // The open conversation's window of newest messages.
    MessageWindowWatch messagesWatch_;
    StateStreamSubscription eventsSubscription_;
    StateStreamSubscription stateSubscription_;
    // Bumped by every selection and close: the latest one wins over earlier
    // selections still waiting for the store.
    qint64 selectionGeneration_ = 0;
    // A page of older messages was asked for and has not arrived yet.
    bool loadingOlder_ = false;
    // Work resumed after a wait checks this before touching the controller.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ostrel
