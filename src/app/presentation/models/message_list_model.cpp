#include "presentation/models/message_list_model.h"

#include "data/local/chat_address.h"
#include "presentation/chat/attachment_kind.h"
#include "presentation/chat/day_label.h"
#include "presentation/chat/message_dividers.h"
#include "presentation/chat/message_links.h"
#include "presentation/models/roster_text.h"

#include <QHash>
#include <QSet>

namespace ostrel {

namespace {

QString keyOf(const ChatMessage &message) {
    return message.localId.isEmpty() ? QStringLiteral("id:%1").arg(message.id) : message.localId;
}

QString kindName(AttachmentKind kind) {
    switch (kind) {
    case AttachmentKind::Image:
        return QStringLiteral("image");
    case AttachmentKind::Audio:
        return QStringLiteral("audio");
    case AttachmentKind::Video:
        return QStringLiteral("video");
    case AttachmentKind::File:
        return QStringLiteral("file");
    }
    return QStringLiteral("file");
}

bool refersToAnother(const ChatMessage &message) {
    return message.replyToStanzaId || message.replyToLocalId;
}

} // namespace

MessageListModel::MessageListModel(QObject *parent) : QAbstractListModel(parent) {}

void MessageListModel::setMessages(const QList<ChatMessage> &newestFirst) {
    if (newestFirst == messages_)
        return;
    messages_ = newestFirst;
    apply(rowsFor(messages_));
}

void MessageListModel::setOwnJid(const std::optional<QString> &ownJid) {
    if (ownJid == ownJid_)
        return;
    const QString before = ownInitial();
    ownJid_ = ownJid;
    if (ownInitial() != before)
        Q_EMIT ownInitialChanged();
}

void MessageListModel::setUnreadBannerCount(qint64 count) {
    if (count == unreadBannerCount_)
        return;
    unreadBannerCount_ = count;
    apply(rowsFor(messages_));
}

QString MessageListModel::ownInitial() const {
    return initialOf(ownJid_ && !ownJid_->isEmpty() ? localpart(*ownJid_) : QStringLiteral("you"));
}

// The rows for a list, with everything that depends on the neighbouring rows
// (day and new-messages dividers, reply quotes) worked out once here, so the
// diff sees a row change whenever what the row draws changes. Linear in the
// list: day keys are reused from the current rows, quotes found by an index.
QList<MessageListModel::Row> MessageListModel::rowsFor(const QList<ChatMessage> &messages) const {
    QList<ChatMessage> visible;
    visible.reserve(messages.size());
    bool anyReply = false;
    for (const ChatMessage &message : messages) {
        if (message.isRetracted)
            continue;
        visible.append(message);
        anyReply = anyReply || refersToAnother(message);
    }

    QHash<QString, const Row *> current;
    current.reserve(rows_.size());
    for (const Row &row : rows_)
        current.insert(row.key, &row);

    // The same rule as quotedMessage: the first loaded message, retracted ones
    // included, whose stanza id or local id is the referenced id.
    QHash<QString, qsizetype> byId;
    if (anyReply) {
        for (qsizetype i = 0; i < messages.size(); ++i) {
            const ChatMessage &message = messages.at(i);
            if (message.stanzaId && !byId.contains(*message.stanzaId))
                byId.insert(*message.stanzaId, i);
            if (!message.localId.isEmpty() && !byId.contains(message.localId))
                byId.insert(message.localId, i);
        }
    }

    const std::optional<qsizetype> dividerRow = newMessagesRow(visible, int(qMin<qint64>(unreadBannerCount_, INT_MAX)));
    QList<Row> rows;
    rows.reserve(visible.size());
    QSet<QString> keys;
    for (qsizetype i = 0; i < visible.size(); ++i) {
        const ChatMessage &message = visible.at(i);
        Row row;
        row.key = keyOf(message);
        row.message = message;
        // Two records with one id would confuse the diff; keep both rows apart.
        while (keys.contains(row.key))
            row.key += QLatin1Char('\'');
        keys.insert(row.key);
        const Row *before = current.value(row.key);
        row.dayKey = before && before->message.timestamp == message.timestamp ? before->dayKey : dayKey(message.timestamp);
        row.showsNewMessagesDivider = dividerRow == i;
        if (refersToAnother(message)) {
            const QString id = message.replyToStanzaId ? *message.replyToStanzaId : *message.replyToLocalId;
            const auto found = byId.constFind(id);
            if (found != byId.cend() && !messages.at(*found).isRetracted) {
                row.hasQuote = true;
                row.quoteText = messages.at(*found).body;
                row.quoteIsOwn = messages.at(*found).isOutgoing;
            }
        }
        rows.append(std::move(row));
    }
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].startsNewDay = i == rows.size() - 1 || rows[i].dayKey != rows[i + 1].dayKey;
    return rows;
}

// Turns the current rows into `next`: removals of rows that left (a run of
// neighbours at once), then, walking `next` in order, an insertion for a run
// of new rows, a move for a row found further down and a change for a row
// whose content differs. Rows that stay in place cost one comparison, so a
// message at the newest end is one insertion without any search.
void MessageListModel::apply(QList<Row> next) {
    const int countBefore = int(rows_.size());
    const bool otherConversation =
        !rows_.isEmpty() && !next.isEmpty() && rows_.front().message.chatJid != next.front().message.chatJid;
    if (rows_.isEmpty() || otherConversation) {
        if (rows_.isEmpty() && next.isEmpty())
            return;
        beginResetModel();
        rows_ = std::move(next);
        endResetModel();
        if (int(rows_.size()) != countBefore)
            Q_EMIT countChanged();
        return;
    }

    QSet<QString> nextKeys;
    nextKeys.reserve(next.size());
    for (const Row &row : next)
        nextKeys.insert(row.key);
    for (int last = int(rows_.size()) - 1; last >= 0; --last) {
        if (nextKeys.contains(rows_[last].key))
            continue;
        int first = last;
        while (first > 0 && !nextKeys.contains(rows_[first - 1].key))
            --first;
        beginRemoveRows(QModelIndex(), first, last);
        rows_.remove(first, last - first + 1);
        endRemoveRows();
        last = first;
    }

    QSet<QString> present;
    present.reserve(rows_.size());
    for (const Row &row : rows_)
        present.insert(row.key);
    for (int i = 0; i < int(next.size()); ++i) {
        if (i < rows_.size() && rows_[i].key == next[i].key) {
            if (!(rows_[i] == next[i])) {
                rows_[i] = next[i];
                Q_EMIT dataChanged(index(i), index(i));
            }
            continue;
        }
        if (!present.contains(next[i].key)) {
            int last = i;
            while (last + 1 < int(next.size()) && !present.contains(next[last + 1].key))
                ++last;
            beginInsertRows(QModelIndex(), i, last);
            if (last == i) {
                rows_.insert(i, next[i]);
            } else {
                QList<Row> merged;
                merged.reserve(rows_.size() + (last - i + 1));
                merged.append(rows_.first(i));
                merged.append(next.mid(i, last - i + 1));
                merged.append(rows_.sliced(i));
                rows_ = std::move(merged);
            }
            endInsertRows();
            i = last;
            continue;
        }
        // Reordered (a message's time was corrected): the row is further down.
        int found = i + 1;
        while (rows_[found].key != next[i].key)
            ++found;
        beginMoveRows(QModelIndex(), found, found, QModelIndex(), i);
        rows_.move(found, i);
        endMoveRows();
        if (!(rows_[i] == next[i])) {
            rows_[i] = next[i];
            Q_EMIT dataChanged(index(i), index(i));
        }
    }
    Q_ASSERT(rows_.size() == next.size());
    if (int(rows_.size()) != countBefore)
        Q_EMIT countChanged();
}

int MessageListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant MessageListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size())
        return {};
    return valueOf(rows_[index.row()], role);
}

// Texts are made here, for the rows a view asks for, not for every row of a
// long conversation.
QVariant MessageListModel::valueOf(const Row &row, int role) const {
    const ChatMessage &message = row.message;
    const QString attachment = message.attachmentUrl.value_or(QString());
    switch (role) {
    case MessageIdRole:
        return row.key;
    case Qt::DisplayRole:
    case TextRole:
        return message.body;
    case RichTextRole:
        return linkedRichText(message.body);
    case IsOwnRole:
        return message.isOutgoing;
    case TimestampRole:
        return message.timestamp;
    case TimeTextRole:
        return rosterTime(message.timestamp);
    case DayLabelRole:
        return dayLabel(message.timestamp);
    case StartsNewDayRole:
        return row.startsNewDay;
    case ShowsNewMessagesDividerRole:
        return row.showsNewMessagesDivider;
    case DeliveryStatusRole:
        return message.deliveryStatus;
    case IsFailedRole:
        return message.isOutgoing && message.deliveryStatus == ChatMessage::kFailed;
    case IsEditedRole:
        return message.isEdited;
    case AttachmentUrlRole:
        return attachment;
    case AttachmentKindRole:
        return attachment.isEmpty() ? QString() : kindName(attachmentKindOf(attachment, message.attachmentMime));
    case AttachmentFileNameRole:
        return attachment.isEmpty() ? QString() : attachmentFileName(attachment);
    case HasReplyQuoteRole:
        return row.hasQuote;
    case ReplyQuoteTextRole:
        return row.quoteText;
    case ReplyQuoteIsOwnRole:
        return row.quoteIsOwn;
    default:
        return {};
    }
}

QHash<int, QByteArray> MessageListModel::roleNames() const {
    return {
        {MessageIdRole, "messageId"},
        {TextRole, "text"},
        {RichTextRole, "richText"},
        {IsOwnRole, "isOwn"},
        {TimestampRole, "timestamp"},
        {TimeTextRole, "timeText"},
        {DayLabelRole, "dayLabel"},
        {StartsNewDayRole, "startsNewDay"},
        {ShowsNewMessagesDividerRole, "showsNewMessagesDivider"},
        {DeliveryStatusRole, "deliveryStatus"},
        {IsFailedRole, "isFailed"},
        {IsEditedRole, "isEdited"},
        {AttachmentUrlRole, "attachmentUrl"},
        {AttachmentKindRole, "attachmentKind"},
        {AttachmentFileNameRole, "attachmentFileName"},
        {HasReplyQuoteRole, "hasReplyQuote"},
        {ReplyQuoteTextRole, "replyQuoteText"},
        {ReplyQuoteIsOwnRole, "replyQuoteIsOwn"},
    };
}

std::optional<ChatMessage> MessageListModel::messageAt(int row) const {
    if (row < 0 || row >= rows_.size())
        return std::nullopt;
    return rows_[row].message;
}

int MessageListModel::rowOf(const QString &messageId) const {
    for (int row = 0; row < rows_.size(); ++row)
        if (rows_[row].key == messageId)
            return row;
    return -1;
}

} // namespace ostrel
