#pragma once

#include "domain/chat_message.h"
#include "presentation/chat/message_animations.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace ostrel {

// The open conversation's messages as the chat pane's list shows them: one
// row per visible (not retracted) message, newest first, so row 0 is the
// newest and a list laid out bottom-to-top puts it at the bottom. Rows are
// keyed by the message's local id; a new list is applied as removals, moves,
// insertions and changes of the rows that differ, so delegates keep their
// identity and a new message costs one inserted row. The model is reset only
// for the first messages or another conversation.
//
// The model also decides the rows' animations: the newest message arriving,
// an edited message flashing, and a message that went away staying as an
// exiting row until its collapse finishes (finishExit).
class MessageListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    // The initial on the own messages' avatars.
    Q_PROPERTY(QString ownInitial READ ownInitial NOTIFY ownInitialChanged)

public:
    enum Role {
        MessageIdRole = Qt::UserRole + 1,
        TextRole,
        RichTextRole,
        IsOwnRole,
        TimestampRole,
        TimeTextRole,
        DayLabelRole,
        StartsNewDayRole,
        ShowsNewMessagesDividerRole,
        DeliveryStatusRole,
        IsFailedRole,
        IsEditedRole,
        AttachmentUrlRole,
        AttachmentKindRole,
        AttachmentFileNameRole,
        HasReplyQuoteRole,
        ReplyQuoteTextRole,
        ReplyQuoteIsOwnRole,
        // "you" for the quoted own message, else the peer's name.
        ReplyQuoteSenderRole,
        // "you" for own messages, else the peer's name.
        SenderRole,
        AvatarInitialRole,
        AttachmentMimeRole,
        // Whether a click may hand the attachment to the system's opener.
        AttachmentOpenableRole,
        // The body in pieces for inline drawing: a list of
        // {kind: "text" | "link" | "smiley", text, url, code}; empty for a
        // body without smileys (drawn from its rich text).
        TextRunsRole,
        HasSmileysRole,
        // Animations: the newest message just arrived, the message was just
        // edited, the message is gone and its row collapses out.
        ArrivingRole,
        EditFlashRole,
        ExitingRole,
    };
    Q_ENUM(Role)

    explicit MessageListModel(QObject *parent = nullptr);

    // The conversation's messages as the chat state holds them (newest
    // first); retracted ones are kept only for reply quotes.
    void setMessages(const QList<ChatMessage> &newestFirst);
    // The open conversation: only its messages are shown (all when none), and
    // another one starts the animations afresh.
    void setActiveChatJid(const QString &chatJid);
    // Whether the messages are the newest of a longer conversation (older
    // ones exist); set before the messages it applies to.
    void setWindowed(bool olderMessagesExist);
    // The peer's name for the sender lines and avatars.
    void setPeerName(const QString &name);
    // Whether a click may open an attachment address.
    void setAttachmentOpenable(std::function<bool(const QString &)> openable);
    void setOwnJid(const std::optional<QString> &ownJid);
    // The open conversation's unread count when it was opened: places the
    // "New messages" divider.
    void setUnreadBannerCount(qint64 count);

    QString ownInitial() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The message of a row (for the pane's actions), none outside the list.
    std::optional<ChatMessage> messageAt(int row) const;
    // The row of a message id, -1 when it is not shown.
    Q_INVOKABLE int rowOf(const QString &messageId) const;

    // A row's animation ended before its timer did, or its collapse finished.
    void finishArrival(const QString &messageId);
    void finishEditFlash(const QString &messageId);
    void finishExit(const QString &messageId);

Q_SIGNALS:
    void countChanged();
    void ownInitialChanged();

private:
    struct Row {
        QString key;
        ChatMessage message;
        QString dayKey;
        bool startsNewDay = false;
        bool showsNewMessagesDivider = false;
        bool hasQuote = false;
        QString quoteText;
        bool quoteIsOwn = false;
        bool arriving = false;
        bool editFlash = false;
        bool exiting = false;

        bool operator==(const Row &) const = default;
    };

    QList<Row> rowsFor(const QList<ChatMessage> &messages, const QList<ChatMessage> &drawn) const;
    void rebuild();
    void apply(QList<Row> next);
    QVariant valueOf(const Row &row, int role) const;
    void startTimers(const MessageAnimations::Timers &timers);

    QList<ChatMessage> messages_;
    QList<ChatMessage> visible_;
    QString activeChatJid_;
    QString animatedChat_;
    bool windowed_ = false;
    QString peerName_;
    std::optional<QString> ownJid_;
    qint64 unreadBannerCount_ = 0;
    std::function<bool(const QString &)> attachmentOpenable_;
    MessageAnimations animations_;
    // Exiting rows whose time limit runs.
    QSet<QString> exitLimited_;
    QList<Row> rows_;
};

} // namespace ostrel
