#pragma once

#include "domain/chat_event.h"
#include "domain/chat_state.h"
#include "presentation/models/conversation_list_model.h"
#include "presentation/models/message_list_model.h"
#include "presentation/models/user_search_result.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

namespace ostrel {

// The chat controller's state as the views read it, and the actions they
// forward to it. Fed with every published ChatState; property signals fire
// only for what changed, and the conversation list applies row changes.
class ChatViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString ownJid READ ownJid NOTIFY ownChanged)
    Q_PROPERTY(QString ownName READ ownName NOTIFY ownChanged)
    Q_PROPERTY(QString activeChatJid READ activeChatJid NOTIFY activeChatChanged)
    Q_PROPERTY(QString activeChatTitle READ activeChatTitle NOTIFY activeChatChanged)
    Q_PROPERTY(QString connectionStatus READ connectionStatus NOTIFY connectionStatusChanged)
    Q_PROPERTY(qint64 totalUnread READ totalUnread NOTIFY unreadChanged)
    Q_PROPERTY(int unreadConversations READ unreadConversations NOTIFY unreadChanged)
    Q_PROPERTY(ostrel::ConversationListModel *conversations READ conversations CONSTANT)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString ownStandardId READ ownStandardId NOTIFY ownPresenceChanged)
    Q_PROPERTY(QString ownStatusTitle READ ownStatusTitle NOTIFY ownPresenceChanged)
    Q_PROPERTY(QString ownStatusPicture READ ownStatusPicture NOTIFY ownPresenceChanged)
    Q_PROPERTY(bool ownXStatusSet READ ownXStatusSet NOTIFY ownPresenceChanged)
    Q_PROPERTY(QString ownXStatusId READ ownXStatusId NOTIFY ownPresenceChanged)
    Q_PROPERTY(QString ownXStatusPicture READ ownXStatusPicture NOTIFY ownPresenceChanged)
    Q_PROPERTY(QString ownXStatusTitle READ ownXStatusTitle NOTIFY ownPresenceChanged)
    Q_PROPERTY(QString ownXStatusDesc READ ownXStatusDesc NOTIFY ownPresenceChanged)
    Q_PROPERTY(bool ownBirthday READ ownBirthday NOTIFY ownPresenceChanged)

    // The open conversation, for the chat pane's header.
    Q_PROPERTY(bool activeChatIsSelf READ activeChatIsSelf NOTIFY activeChatChanged)
    Q_PROPERTY(QString activeChatInitial READ activeChatInitial NOTIFY activeChatChanged)
    Q_PROPERTY(bool activeChatOnline READ activeChatOnline NOTIFY activeChatChanged)
    // The standard status's title, "В сети" online without one, else "offline".
    Q_PROPERTY(QString activeChatStatusText READ activeChatStatusText NOTIFY activeChatChanged)
    // The standard status icon (as on the roster tile's dot), "" when none.
    Q_PROPERTY(QString activeChatStatusPicture READ activeChatStatusPicture NOTIFY activeChatChanged)
    // The inline X-status: shown only while the peer is online or it is a birthday.
    Q_PROPERTY(bool activeChatHasXStatus READ activeChatHasXStatus NOTIFY activeChatChanged)
    Q_PROPERTY(QString activeChatXStatusPicture READ activeChatXStatusPicture NOTIFY activeChatChanged)
    Q_PROPERTY(bool activeChatBirthday READ activeChatBirthday NOTIFY activeChatChanged)
    Q_PROPERTY(QString activeChatXStatusTitle READ activeChatXStatusTitle NOTIFY activeChatChanged)
    Q_PROPERTY(QString activeChatXStatusDesc READ activeChatXStatusDesc NOTIFY activeChatChanged)
    Q_PROPERTY(QString activeChatXStatusHover READ activeChatXStatusHover NOTIFY activeChatChanged)
    Q_PROPERTY(bool peerTyping READ peerTyping NOTIFY activeChatChanged)
    // The open conversation's messages, newest first (row 0 at the bottom).
    Q_PROPERTY(ostrel::MessageListModel *messages READ messages CONSTANT)
    // Older messages may exist beyond the loaded ones.
    Q_PROPERTY(bool hasOlderMessages READ hasOlderMessages NOTIFY messagesWindowChanged)

    // The composer's target: the message replied to or being edited.
    Q_PROPERTY(bool replying READ replying NOTIFY composerTargetChanged)
    Q_PROPERTY(QString replyId READ replyId NOTIFY composerTargetChanged)
    // "you" for an own message, else the peer's name.
    Q_PROPERTY(QString replySender READ replySender NOTIFY composerTargetChanged)
    Q_PROPERTY(QString replyBody READ replyBody NOTIFY composerTargetChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY composerTargetChanged)
    Q_PROPERTY(QString editId READ editId NOTIFY composerTargetChanged)
    Q_PROPERTY(QString editBody READ editBody NOTIFY composerTargetChanged)

public:
    using Dispatch = std::function<void(ChatEvent)>;
    using CloseChat = std::function<void()>;

    // What the views reach beyond the chat controller.
    struct Services {
        Dispatch dispatch;
        CloseChat closeChat;
        // Sends a chat-state notice ("composing", "paused", "active", "gone") to a peer.
        std::function<void(const QString &jid, const QString &state)> sendChatState;
        // The user directory's matches for a query.
        std::function<QCoro::Task<QList<UserSearchResult>>(QString query)> searchUsers;
        // Host of the account's upload service ("" when none): plain http is opened only there.
        QString uploadHost;
    };

    ChatViewModel(Dispatch dispatch, CloseChat closeChat, QObject *parent = nullptr);
    ChatViewModel(Services services, QObject *parent = nullptr);

    void setState(const ChatState &state);
    // Stops forwarding actions: the controller behind them is going away.
    void detach();
    const ChatState &state() const { return state_; }

    QString ownJid() const { return state_.ownJid.value_or(QString()); }
    QString ownName() const;
    QString activeChatJid() const { return state_.activeChatJid.value_or(QString()); }
    QString activeChatTitle() const;
    QString connectionStatus() const;
    qint64 totalUnread() const { return totalUnread_; }
    int unreadConversations() const { return unreadConversations_; }
    ConversationListModel *conversations() { return &conversations_; }
    QString searchText() const { return searchText_; }
    void setSearchText(const QString &text);

    StoredPresence ownPresence() const { return state_.ownPresence.value_or(StoredPresence{}); }
    QString ownStandardId() const { return ownPresence().standardId.value_or(QString()); }
    QString ownStatusTitle() const;
    QString ownStatusPicture() const;
    bool ownXStatusSet() const;
    QString ownXStatusId() const { return ownPresence().xstatusId.value_or(QString()); }
    QString ownXStatusPicture() const;
    QString ownXStatusTitle() const { return ownPresence().xStatus.value_or(QString()); }
    QString ownXStatusDesc() const { return ownPresence().xstatusDesc.value_or(QString()); }
    bool ownBirthday() const { return ownPresence().birthday; }

    bool activeChatIsSelf() const;
    QString activeChatInitial() const;
    bool activeChatOnline() const;
    QString activeChatStatusText() const;
    QString activeChatStatusPicture() const;
    bool activeChatHasXStatus() const;
    QString activeChatXStatusPicture() const;
    bool activeChatBirthday() const;
    QString activeChatXStatusTitle() const;
    QString activeChatXStatusDesc() const;
    QString activeChatXStatusHover() const;
    bool peerTyping() const;
    MessageListModel *messages() { return &messages_; }
    bool hasOlderMessages() const;

    bool replying() const { return state_.replyingTo.has_value(); }
    QString replyId() const;
    QString replySender() const;
    QString replyBody() const;
    bool editing() const { return state_.editingMessage.has_value(); }
    QString editId() const;
    QString editBody() const;

    Q_INVOKABLE void selectChat(const QString &jid);
    Q_INVOKABLE void closeChat();
    Q_INVOKABLE void createChat(const QString &address);
    // A standard status row: its id, the X-status as stored.
    Q_INVOKABLE void setStandardStatus(const QString &standardId);
    // The X-status popup's "OK": the stored standard status with the given
    // X-status; empty texts count as none.
    Q_INVOKABLE void commitXStatus(const QString &assetId, const QString &title, bool birthday,
                                   const QString &description);
    // "Сбросить X-статус": the stored standard status without any X-status.
    Q_INVOKABLE void resetXStatus();

    // The composer.
    Q_INVOKABLE void sendMessage(const QString &text);
    Q_INVOKABLE void editMessage(const QString &text);
    Q_INVOKABLE void cancelReply();
    // Attaches a local file: reads it and sends it with the MIME type of its
    // name. Returns "" when sent or ignored (an empty file), else the reason.
    Q_INVOKABLE QString sendFile(const QString &localPath);
    Q_INVOKABLE void sendVoiceMessage(const QString &path);
    // A chat-state notice to the open conversation; none to oneself.
    Q_INVOKABLE void sendChatState(const QString &state);
    // Same, to a given conversation (the one a composer is leaving).
    Q_INVOKABLE void sendChatStateTo(const QString &jid, const QString &state);

    // Message rows, by the list's messageId role.
    Q_INVOKABLE void replyTo(const QString &messageId);
    Q_INVOKABLE void startEdit(const QString &messageId);
    Q_INVOKABLE void deleteMessage(const QString &messageId);
    Q_INVOKABLE void retryMessage(const QString &messageId);
    Q_INVOKABLE void deleteConversation();
    Q_INVOKABLE void loadOlderMessages();
    // The row's own animations ended.
    Q_INVOKABLE void finishArrival(const QString &messageId);
    Q_INVOKABLE void finishEditFlash(const QString &messageId);
    Q_INVOKABLE void finishExit(const QString &messageId);

    // Hands an attachment to the system's opener when it is safe to; returns
    // whether it was opened (unsafe addresses are only shown as text).
    Q_INVOKABLE bool openAttachment(const QString &address);
    // Whether openAttachment would open it.
    Q_INVOKABLE bool canOpenAttachment(const QString &address) const;
    // A web link in a message text (http and https only).
    Q_INVOKABLE bool openLink(const QString &url);
    // Files this app recorded or picked itself may be opened as local files.
    void noteLocalFile(const QString &path);

    // The user directory's matches for a query; empty without a directory.
    QCoro::Task<QList<UserSearchResult>> searchUsers(QString query);

Q_SIGNALS:
    void ownChanged();
    void activeChatChanged();
    void connectionStatusChanged();
    void unreadChanged();
    void searchTextChanged();
    void ownPresenceChanged();
    void composerTargetChanged();
    void messagesWindowChanged();
    // After every event handed to the controller; `fields` names its values.
    void dispatched(const QString &kind, const QVariantMap &fields);

private:
    void _dispatch(ChatEvent event);

    const ChatSession *activeSession() const;
    std::optional<ChatMessage> messageById(const QString &messageId) const;
    // The URL an attachment address may be opened as, none when it must not be.
    std::optional<QUrl> openableUrl(const QString &address) const;

    Services services_;
    ChatState state_;
    ConversationListModel conversations_;
    MessageListModel messages_;
    QSet<QString> localFiles_;
    QString searchText_;
    qint64 totalUnread_ = 0;
    int unreadConversations_ = 0;
};

} // namespace ostrel
