#pragma once

#include "domain/chat_session.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <optional>

namespace ostrel {

// The conversation list as the panel shows it: one row per session of the
// chat state, filtered by the search text. A new state is applied as row
// insertions, removals, moves and changes of the rows that differ, so a
// view keeps its delegates, scroll position and animations; the model is
// never reset for a change.
class ConversationListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        JidRole = Qt::UserRole + 1,
        TitleRole,
        SubtitleRole,
        InitialRole,
        IsSelfRole,
        IsOnlineRole,
        UnreadCountRole,
        TimeTextRole,
        StatusPictureRole,
        SelectedRole,
        // The presence dot's hint: the status title, "В сети" or "offline".
        StatusTextRole,
        // The inline X-status beside the title.
        HasXStatusRole,
        XStatusPictureRole,
        BirthdayRole,
        XStatusTitleRole,
        XStatusDescRole,
        XStatusHoverRole,
    };
    Q_ENUM(Role)

    explicit ConversationListModel(QObject *parent = nullptr);

    // The sessions in the controller's order, the own address and the open
    // conversation; rows follow at once.
    void setSessions(const QList<ChatSession> &sessions);
    void setOwnJid(const std::optional<QString> &ownJid);
    void setActiveJid(const std::optional<QString> &activeJid);
    void setQuery(const QString &query);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The address of a row, "" outside the list.
    Q_INVOKABLE QString jidAt(int row) const;

Q_SIGNALS:
    void countChanged();

private:
    struct Row {
        ChatSession session;
        bool selected = false;
        bool isSelf = false;

        bool operator==(const Row &) const = default;
    };

    QList<Row> rowsFor(const QList<ChatSession> &sessions) const;
    void apply(const QList<Row> &next);
    QVariant valueOf(const Row &row, int role) const;

    QList<ChatSession> sessions_;
    std::optional<QString> ownJid_;
    std::optional<QString> activeJid_;
    QString query_;
    QList<Row> rows_;
};

} // namespace ostrel
