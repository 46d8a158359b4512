#include "presentation/models/message_list_model.h"

#include "data/local/chat_address.h"
#include "presentation/chat/attachment_kind.h"
#include "presentation/chat/day_label.h"
#include "presentation/chat/message_dividers.h"
#include "presentation/chat/message_links.h"
#include "presentation/chat/message_text_runs.h"
#include "presentation/models/roster_text.h"

#include <QDateTime>
#include <QTimer>
#include <QHash>
#include <QSet>

namespace ostrel {

namespace {

QString keyOf(const ChatMessage &message) {
    return message.localId.isEmpty() ? QStringLiteral("id:%1").arg(message.id) : message.localId;
}

// How long an arrival and an edit flash stay marked.
constexpr int kArrivalMs = 360;
constexpr int kEditFlashMs = 420;
// A collapsing row reports its end itself; one that is never drawn (scrolled
// far away) is dropped after this, well after a collapse would have ended.
constexpr int kExitLimitMs = 1000;
constexpr qsizetype kMostCollapsingRows = 20;

QString runKindName(MessageTextRun::Kind kind) {
    switch (kind) {
    case MessageTextRun::Kind::Link:
        return QStringLiteral("link");
    case MessageTextRun::Kind::Smiley:
        return QStringLiteral("smiley");
    case MessageTextRun::Kind::Text:
        break;
    }
    return QStringLiteral("text");
}

QVariantList textRunsOf(const QString &body) {
    QVariantList runs;
    for (const MessageTextRun &run : messageTextRuns(body)) {
        const bool smiley = run.kind == MessageTextRun::Kind::Smiley;
        runs.append(QVariantMap{{QStringLiteral("kind"), runKindName(run.kind)},
                                {QStringLiteral("text"), smiley ? QString() : run.text},
                                {QStringLiteral("url"), run.url},
                                {QStringLiteral("code"), smiley ? run.text : QString()}});
    }
    return runs;
}

bool hasSmileys(const QString &body) {
    if (!body.contains(QLatin1Char(':')))
        return false;
    const QList<MessageTextRun> runs = messageTextRuns(body);
    return std::any_of(runs.cbegin(), runs.cend(),
                       [](const MessageTextRun &run) { return run.kind == MessageTextRun::Kind::Smiley; });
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

// The id a reply refers to: its stanza id, else its local id.
std::optional<QString> referencedId(const ChatMessage &message) {
    return message.replyToStanzaId ? message.replyToStanzaId : message.replyToLocalId;
}

// dayKey for times that mostly fall on the day of the one before: the local
// day's bounds are kept, so a long conversation needs one conversion per day.
class DayKeys {
public:
    QString operator()(qint64 millisecondsSinceEpoch) {
        if (millisecondsSinceEpoch < start_ || millisecondsSinceEpoch >= end_) {
            const QDate date = QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch).toLocalTime().date();
            start_ = date.startOfDay().toMSecsSinceEpoch();
            end_ = date.addDays(1).startOfDay().toMSecsSinceEpoch();
            key_ = dayKey(millisecondsSinceEpoch);
        }
        return key_;
    }

private:
    qint64 start_ = 0;
    qint64 end_ = 0;
    QString key_;
};

} // namespace

MessageListModel::MessageListModel(QObject *parent) : QAbstractListModel(parent) {}

void MessageListModel::setMessages(const QList<ChatMessage> &newestFirst) {
    if (newestFirst == messages_)
        return;
    messages_ = newestFirst;
    visible_ = visibleMessages(messages_, activeChatJid_);
    // Without an open conversation the messages tell whose they are.
    if (!activeChatJid_.isEmpty())
        animatedChat_ = activeChatJid_;
    else if (!messages_.isEmpty())
        animatedChat_ = messages_.front().chatJid;
    else
        animatedChat_.clear(); // no conversation: nothing stays to collapse
    const MessageAnimations::Timers timers = animations_.update(animatedChat_, visible_);
    // The loaded messages are a window of the newest: while older ones exist,
    // one that drops out below the oldest shown only left the window (a
    // deleted one is replaced from below), so it goes without collapsing.
    if (windowed_ && !visible_.isEmpty()) {
        const qint64 oldestShown = visible_.last().timestamp;
        const QStringList exiting = animations_.exiting().keys();
        for (const QString &id : exiting)
            if (!exitLimited_.contains(id) && animations_.exiting().value(id).timestamp < oldestShown)
                animations_.finishExit(id);
    }
    // Many rows gone at once is a new list, not deletions to watch one by one.
    const QStringList leaving = animations_.exiting().keys();
    if (leaving.size() > kMostCollapsingRows)
        for (const QString &id : leaving)
            animations_.finishExit(id);
    startTimers(timers);
    rebuild();
}

void MessageListModel::setWindowed(bool olderMessagesExist) {
    windowed_ = olderMessagesExist;
}

void MessageListModel::setActiveChatJid(const QString &chatJid) {
    activeChatJid_ = chatJid;
}

void MessageListModel::setPeerName(const QString &name) {
    if (name == peerName_)
        return;
    peerName_ = name;
    if (!rows_.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(rows_.size()) - 1), {SenderRole, AvatarInitialRole, ReplyQuoteSenderRole});
}

void MessageListModel::setAttachmentOpenable(std::function<bool(const QString &)> openable) {
    attachmentOpenable_ = std::move(openable);
}

void MessageListModel::startTimers(const MessageAnimations::Timers &timers) {
    for (auto it = animations_.exiting().cbegin(); it != animations_.exiting().cend(); ++it) {
        if (exitLimited_.contains(it.key()))
            continue;
        exitLimited_.insert(it.key());
        QTimer::singleShot(kExitLimitMs, this, [this, id = it.key()] { finishExit(id); });
    }
    if (const auto id = timers.clearArrival)
        QTimer::singleShot(kArrivalMs, this, [this, id = *id] { finishArrival(id); });
    if (const auto id = timers.clearEdited)
        QTimer::singleShot(kEditFlashMs, this, [this, id = *id] { finishEditFlash(id); });
}

void MessageListModel::finishArrival(const QString &messageId) {
    if (animations_.arrivalId() != messageId)
        return;
    animations_.clearArrival(messageId);
    rebuild();
}

void MessageListModel::finishEditFlash(const QString &messageId) {
    if (animations_.editedId() != messageId)
        return;
    animations_.clearEdited(messageId);
    rebuild();
}

void MessageListModel::finishExit(const QString &messageId) {
    exitLimited_.remove(messageId);
    if (!animations_.exiting().contains(messageId))
        return;
    animations_.finishExit(messageId);
    rebuild();
}

void MessageListModel::rebuild() {
    apply(rowsFor(messages_, rowsWithExiting(visible_, animations_.exiting())));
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
    rebuild();
}

QString MessageListModel::ownInitial() const {
    return initialOf(ownJid_ && !ownJid_->isEmpty() ? localpart(*ownJid_) : QStringLiteral("you"));
}

// The rows for a list, with everything that depends on the neighbouring rows
// (day and new-messages dividers, reply quotes) worked out once here, so the
// diff sees a row change whenever what the row draws changes. One pass over
// the list without hashing every message: day keys come from the local day
// the previous message fell in, quotes from an index of the referenced ids.
// `drawn` is the visible messages with the exiting copies among them.
QList<MessageListModel::Row> MessageListModel::rowsFor(const QList<ChatMessage> &messages,
                                                       const QList<ChatMessage> &drawn) const {
    const QMap<QString, ChatMessage> &exiting = animations_.exiting();
    // Exiting copies are the drawn messages that are no longer visible.
    QSet<QString> stillVisible;
    if (!exiting.isEmpty())
        for (const ChatMessage &message : visible_)
            if (exiting.contains(message.localId))
                stillVisible.insert(message.localId);
    QSet<QString> referenced;
    for (const ChatMessage &message : drawn)
        if (const auto id = referencedId(message))
            referenced.insert(*id);

    // The same rule as quotedMessage: the first loaded message, retracted ones
    // included, whose stanza id or local id is the referenced id.
    QHash<QString, qsizetype> quoted;
    if (!referenced.isEmpty()) {
        for (qsizetype i = 0; i < messages.size() && quoted.size() < referenced.size(); ++i) {
            const ChatMessage &message = messages.at(i);
            for (const QString &id : {message.stanzaId.value_or(QString()), message.localId})
                if (!id.isEmpty() && referenced.contains(id) && !quoted.contains(id))
                    quoted.insert(id, i);
        }
    }

    const std::optional<qsizetype> dividerRow = newMessagesRow(drawn, int(qMin<qint64>(unreadBannerCount_, INT_MAX)));
    DayKeys dayKeys;
    QList<Row> rows;
    rows.reserve(drawn.size());
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        const ChatMessage &message = drawn.at(i);
        Row row;
        row.key = keyOf(message);
        row.message = message;
        row.dayKey = dayKeys(message.timestamp);
        // A message that went away only collapses: it takes no divider and
        // plays nothing else.
        row.exiting = exiting.contains(message.localId) && !stillVisible.contains(message.localId);
        row.showsNewMessagesDivider = dividerRow == i && !row.exiting;
        row.arriving = !row.exiting && animations_.arrivalId() == message.localId;
        row.editFlash = !row.exiting && animations_.editedId() == message.localId;
        if (const auto id = referencedId(message)) {
            const auto found = quoted.constFind(*id);
            if (found != quoted.cend() && !messages.at(*found).isRetracted) {
                row.hasQuote = true;
                row.quoteText = messages.at(*found).body;
                row.quoteIsOwn = messages.at(*found).isOutgoing;
            }
        }
        rows.append(std::move(row));
    }
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].startsNewDay = !rows[i].exiting && (i == rows.size() - 1 || rows[i].dayKey != rows[i + 1].dayKey);
    return rows;
}

// Turns the current rows into `next`. The rows whose ids stay in place at
// both ends only get a change signal when they differ; common changes (a new
// message, an edit, a delivery mark, a deletion) touch only a few rows in
// between, and only those are matched by id: removals of rows that left (a
// run of neighbours at once), then, walking `next`, an insertion for a run of
// new rows, a move for a row found further down, a change for one that
// differs.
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

    const int newCount = int(next.size());
    const int shorter = qMin(countBefore, newCount);
    int head = 0;
    while (head < shorter && rows_[head].key == next[head].key)
        ++head;
    int tail = 0;
    while (tail < shorter - head && rows_[countBefore - 1 - tail].key == next[newCount - 1 - tail].key)
        ++tail;

    const auto update = [&](int row) {
        if (!(rows_[row] == next[row])) {
            rows_[row] = next[row];
            Q_EMIT dataChanged(index(row), index(row));
        }
    };
    for (int row = 0; row < head; ++row)
        update(row);

    // The rows in between: old ones are rows_[head, oldEnd), new ones next[head, newEnd).
    int oldEnd = countBefore - tail;
    const int newEnd = newCount - tail;
    QSet<QString> nextKeys;
    for (int row = head; row < newEnd; ++row)
        nextKeys.insert(next[row].key);
    for (int last = oldEnd - 1; last >= head; --last) {
        if (nextKeys.contains(rows_[last].key))
            continue;
        int first = last;
        while (first > head && !nextKeys.contains(rows_[first - 1].key))
            --first;
        beginRemoveRows(QModelIndex(), first, last);
        rows_.remove(first, last - first + 1);
        endRemoveRows();
        oldEnd -= last - first + 1;
        last = first;
    }
    QSet<QString> present;
    for (int row = head; row < oldEnd; ++row)
        present.insert(rows_[row].key);
    for (int i = head; i < newEnd; ++i) {
        if (i < oldEnd && rows_[i].key == next[i].key) {
            update(i);
            continue;
        }
        // Reordered (a message's time was corrected): the row is further down.
        int found = -1;
        if (present.contains(next[i].key)) {
            for (int row = i + 1; row < oldEnd && found < 0; ++row)
                if (rows_[row].key == next[i].key)
                    found = row;
        }
        if (found >= 0) {
            beginMoveRows(QModelIndex(), found, found, QModelIndex(), i);
            rows_.move(found, i);
            endMoveRows();
            update(i);
            continue;
        }
        int last = i;
        while (last + 1 < newEnd && !present.contains(next[last + 1].key))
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
        oldEnd += last - i + 1;
        i = last;
    }
    // Only records that shared an id leave rows over here.
    if (oldEnd > newEnd) {
        beginRemoveRows(QModelIndex(), newEnd, oldEnd - 1);
        rows_.remove(newEnd, oldEnd - newEnd);
        endRemoveRows();
    }
    for (int row = newEnd; row < newCount; ++row)
        update(row);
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
    case ReplyQuoteSenderRole:
        return row.hasQuote ? (row.quoteIsOwn ? QStringLiteral("you") : peerName_) : QString();
    case SenderRole:
        return message.isOutgoing ? QStringLiteral("you") : peerName_;
    case AvatarInitialRole:
        return message.isOutgoing ? ownInitial() : initialOf(peerName_);
    case AttachmentMimeRole:
        return message.attachmentMime.value_or(QString());
    case AttachmentOpenableRole:
        return !attachment.isEmpty() && attachmentOpenable_ && attachmentOpenable_(attachment);
    case TextRunsRole:
        // Rows without smileys draw their rich text; no list for them.
        return hasSmileys(message.body) ? textRunsOf(message.body) : QVariantList();
    case HasSmileysRole:
        return hasSmileys(message.body);
    case ArrivingRole:
        return row.arriving;
    case EditFlashRole:
        return row.editFlash;
    case ExitingRole:
        return row.exiting;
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
        {ReplyQuoteSenderRole, "replyQuoteSender"},
        {SenderRole, "sender"},
        {AvatarInitialRole, "avatarInitial"},
        {AttachmentMimeRole, "attachmentMime"},
        {AttachmentOpenableRole, "attachmentOpenable"},
        {TextRunsRole, "textRuns"},
        {HasSmileysRole, "hasSmileys"},
        {ArrivingRole, "arriving"},
        {EditFlashRole, "editFlash"},
        {ExitingRole, "exiting"},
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
