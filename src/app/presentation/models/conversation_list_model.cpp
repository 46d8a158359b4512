/*
 * Keeps a chat roster as list rows that a Qt view can follow. Each setter stores one input
 * (sessions, own address, open conversation or search text) and, if it changed, builds a full
 * target list with rowsFor and hands it to apply, which edits rows_ step by step and signals each
 * step. The setters can come in any order, since each rebuild reads all four stored inputs. Views
 * then read rows_ through data and valueOf, which work texts out on request.
 */
#include "presentation/models/conversation_list_model.h"

#include "domain/status_catalogue.h"
#include "presentation/models/peer_status_text.h"
#include "presentation/models/roster_text.h"
#include "presentation/status_pictures.h"

namespace ostrel {

ConversationListModel::ConversationListModel(QObject *parent) : QAbstractListModel(parent) {}

void ConversationListModel::setSessions(const QList<ChatSession> &sessions) {
    if (sessions == sessions_)
        return;
    // The unfiltered list is stored, so a later change of query_ can bring hidden sessions back
    // without a new call here.
    sessions_ = sessions;
    apply(rowsFor(sessions_));
}

void ConversationListModel::setOwnJid(const std::optional<QString> &ownJid) {
    if (ownJid == ownJid_)
        return;
    ownJid_ = ownJid;
    apply(rowsFor(sessions_));
}

void ConversationListModel::setActiveJid(const std::optional<QString> &activeJid) {
    if (activeJid == activeJid_)
        return;
    activeJid_ = activeJid;
    // Selection is part of the row, so moving it from one conversation to another goes through the
    // same diff and signals just the rows whose flag flipped.
    apply(rowsFor(sessions_));
}

void ConversationListModel::setQuery(const QString &query) {
    if (query == query_)
        return;
    query_ = query;
    apply(rowsFor(sessions_));
}

QList<ConversationListModel::Row> ConversationListModel::rowsFor(const QList<ChatSession> &sessions) const {
    QList<Row> rows;
    for (const ChatSession &session : filterSessions(sessions, query_)) {
        // With no own or active address the optional is empty and the flag stays false, so no row
        // counts as selected or as the user's own.
        rows.append(Row{.session = session,
                        .selected = activeJid_ && *activeJid_ == session.remoteJid,
                        .isSelf = ownJid_ && *ownJid_ == session.remoteJid});
    }
    return rows;
}

// Turns the current rows into `next` with the fewest signals that keep
// every unchanged row's identity: removals of rows that left, then, walking
// `next` in order, a move for a row found further down, an insertion for a
// new one and a change for one whose content differs.
void ConversationListModel::apply(const QList<Row> &next) {
    const int countBefore = int(rows_.size());
    QSet<QString> kept;
    for (const Row &row : next)
        kept.insert(row.session.remoteJid);
    // Walking from the end keeps the indexes still to be visited valid after each removal.
    for (int i = int(rows_.size()) - 1; i >= 0; --i) {
        if (kept.contains(rows_[i].session.remoteJid))
            continue;
        beginRemoveRows(QModelIndex(), i, i);
        rows_.removeAt(i);
        endRemoveRows();
    }
    for (int i = 0; i < int(next.size()); ++i) {
        const QString &jid = next[i].session.remoteJid;
        int found = -1;
        // Rows before i already match `next`, so the search starts at i, and a hit is either in
        // place or further down.
        for (int j = i; j < int(rows_.size()); ++j) {
            if (rows_[j].session.remoteJid == jid) {
                found = j;
                break;
            }
        }
        if (found < 0) {
            beginInsertRows(QModelIndex(), i, i);
            rows_.insert(i, next[i]);
            endInsertRows();
            continue;
        }
        if (found != i) {
            // Because found is greater than i, the destination i needs no adjustment; Qt counts it
            // in the numbering before the move.
            beginMoveRows(QModelIndex(), found, found, QModelIndex(), i);
            rows_.move(found, i);
            endMoveRows();
        }
        // This also runs after a move, as a session that changed place often changed content too.
        // An inserted row skips it, being a copy of its target already.
        if (!(rows_[i] == next[i])) {
            rows_[i] = next[i];
            Q_EMIT dataChanged(index(i), index(i));
        }
    }
    // Sent once, after all row signals, and only if the total differs: one row replaced by another
    // leaves count silent.
    if (int(rows_.size()) != countBefore)
        Q_EMIT countChanged();
}

int ConversationListModel::rowCount(const QModelIndex &parent) const {
    // A flat list has no children, so any valid parent gets 0.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant ConversationListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size())
        return {};
    return valueOf(rows_[index.row()], role);
}

QVariant ConversationListModel::valueOf(const Row &row, int role) const {
    const ChatSession &session = row.session;
    switch (role) {
    case JidRole:
        return session.remoteJid;
    case Qt::DisplayRole:
    case TitleRole:
        return rosterTitle(session, row.isSelf);
    case SubtitleRole:
        return rosterSubtitle(session, row.isSelf);
    case InitialRole:
        // Taken from the displayed title, so the letter agrees with the name even on the user's
        // own row.
        return initialOf(rosterTitle(session, row.isSelf));
    case IsSelfRole:
        return row.isSelf;
    case IsOnlineRole:
        return session.isOnline;
    case UnreadCountRole:
        return qint64(session.unreadCount);
    case TimeTextRole:
        // The time is blank when the last message is absent or empty, even if lastActivityAt is
        // set.
        return session.lastMessage.value_or(QString()).isEmpty() ? QString() : rosterTime(session.lastActivityAt);
    case StatusPictureRole:
        return presencePicture(session);
    case SelectedRole:
        return row.selected;
    case StatusTextRole:
        return presenceText(session);
    case HasXStatusRole:
        // The X-status and birthday roles are blanked on the user's own row, whatever its session
        // holds.
        return !row.isSelf && xStatusInlineOf(session, false).shown;
    case XStatusPictureRole:
        return row.isSelf ? QString() : xStatusInlineOf(session, false).picture;
    case BirthdayRole:
        return !row.isSelf && session.xstatusBirthday;
    case XStatusTitleRole:
        return row.isSelf ? QString() : xStatusInlineOf(session, false).title;
    case XStatusDescRole:
        return row.isSelf ? QString() : xStatusInlineOf(session, false).description;
    case XStatusHoverRole:
        return row.isSelf ? QString() : xStatusInlineOf(session, false).hoverText;
    default:
        return {};
    }
}

QHash<int, QByteArray> ConversationListModel::roleNames() const {
    // Qt::DisplayRole has no name here, so QML delegates read the same text as "title".
    return {
        {JidRole, "jid"},
        {TitleRole, "title"},
        {SubtitleRole, "subtitle"},
        {InitialRole, "initial"},
        {IsSelfRole, "isSelf"},
        {IsOnlineRole, "isOnline"},
        {UnreadCountRole, "unreadCount"},
        {TimeTextRole, "timeText"},
        {StatusPictureRole, "statusPicture"},
        {SelectedRole, "selected"},
        {StatusTextRole, "statusText"},
        {HasXStatusRole, "hasXStatus"},
        {XStatusPictureRole, "xStatusPicture"},
        {BirthdayRole, "birthday"},
        {XStatusTitleRole, "xStatusTitle"},
        {XStatusDescRole, "xStatusDesc"},
        {XStatusHoverRole, "xStatusHover"},
    };
}

QString ConversationListModel::jidAt(int row) const {
    return row >= 0 && row < rows_.size() ? rows_[row].session.remoteJid : QString();
}

} // namespace ostrel
