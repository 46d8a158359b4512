#pragma once

#include "presentation/shell/shell_view.h"

#include <QAbstractListModel>

namespace ostrel {

// The rail's buttons for the views: one row a section, in rail order. The
// badges of Messages and Contacts follow the two chat counts the shell binds
// to it; the coming-soon sections keep their sample counts. A change of a
// count updates only the row that shows it.
class RailModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int totalUnread READ totalUnread WRITE setTotalUnread NOTIFY totalUnreadChanged)
    Q_PROPERTY(int unreadConversations READ unreadConversations WRITE setUnreadConversations
                   NOTIFY unreadConversationsChanged)

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        LabelRole,
        ComingSoonRole,
        BadgeRole,
        SeparatorAboveRole,
        SeparatorBelowRole,
        BottomGroupRole,
        IconRole,
        TooltipRole,
    };

    explicit RailModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int totalUnread() const { return totalUnread_; }
    void setTotalUnread(int count);
    int unreadConversations() const { return unreadConversations_; }
    void setUnreadConversations(int count);

    // The count the row's badge shows (0 = no badge).
    int badgeAt(int row) const;

Q_SIGNALS:
    void totalUnreadChanged();
    void unreadConversationsChanged();

private:
    void _badgeChanged(RailBadge kind);

    int totalUnread_ = 0;
    int unreadConversations_ = 0;
};

} // namespace ostrel
