#pragma once

#include "domain/chat_event.h"
#include "domain/chat_state.h"
#include "presentation/models/conversation_list_model.h"

#include <QObject>
#include <QString>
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

public:
    using Dispatch = std::function<void(ChatEvent)>;
    using CloseChat = std::function<void()>;

    ChatViewModel(Dispatch dispatch, CloseChat closeChat, QObject *parent = nullptr);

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

Q_SIGNALS:
    void ownChanged();
    void activeChatChanged();
    void connectionStatusChanged();
    void unreadChanged();
    void searchTextChanged();
    void ownPresenceChanged();
    // After every event handed to the controller; `fields` names its values.
    void dispatched(const QString &kind, const QVariantMap &fields);

private:
    void _dispatch(ChatEvent event);

    Dispatch dispatch_;
    CloseChat closeChat_;
    ChatState state_;
    ConversationListModel conversations_;
    QString searchText_;
    qint64 totalUnread_ = 0;
    int unreadConversations_ = 0;
};

} // namespace ostrel
