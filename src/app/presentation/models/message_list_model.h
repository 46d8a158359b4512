#pragma once

#include "domain/chat_message.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <optional>

namespace ostrel {

// The open conversation's messages as the chat pane's list shows them: one
// row per visible (not retracted) message, newest first, so row 0 is the
// newest and a list laid out bottom-to-top puts it at the bottom. Rows are
// keyed by the message's local id; a new list is applied as removals, moves,
// insertions and changes of the rows that differ, so delegates keep their
// identity and a new message costs one inserted row. The model is reset only
// for the first messages or another conversation.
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
    };
    Q_ENUM(Role)

    explicit MessageListModel(QObject *parent = nullptr);

    // The conversation's messages as the chat state holds them (newest
    // first); retracted ones are kept only for reply quotes.
    void setMessages(const QList<ChatMessage> &newestFirst);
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

        bool operator==(const Row &) const = default;
    };

    QList<Row> rowsFor(const QList<ChatMessage> &messages) const;
    void apply(QList<Row> next);
    QVariant valueOf(const Row &row, int role) const;

    QList<ChatMessage> messages_;
    std::optional<QString> ownJid_;
    qint64 unreadBannerCount_ = 0;
    QList<Row> rows_;
};

} // namespace ostrel
