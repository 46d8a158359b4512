/*
 * Presents the rail items as a flat, read-only list for QML. Rows come straight from railItems(),
 * and the model itself stores only the two counts. An item's badge kind links the two: badgeAt()
 * uses it to pick the number, and the count setters use it to find the rows to refresh. Row
 * insertions and removals are not signalled, so views depend on the list keeping its size and
 * order.
 */
#include "presentation/shell/rail_model.h"

namespace ostrel {

RailModel::RailModel(QObject *parent) : QAbstractListModel(parent) {}

int RailModel::rowCount(const QModelIndex &parent) const {
    // A flat list has no children, so a valid parent gets zero rows.
    return parent.isValid() ? 0 : static_cast<int>(railItems().size());
}

QVariant RailModel::data(const QModelIndex &index, int role) const {
    // Rejects invalid, out-of-range and foreign indexes, so the row lookup below stays within the
    // list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RailItem &item = railItems().at(index.row());
    switch (role) {
    case KeyRole:
        return item.key;
    case Qt::DisplayRole:
    case LabelRole:
        return item.label;
    case ComingSoonRole:
        return item.comingSoon;
    case BadgeRole:
        return badgeAt(index.row());
    case SeparatorAboveRole:
        // An item holds a single separator value, so at most one of the two separator roles is
        // true.
        return item.separator == RailSeparator::Above;
    case SeparatorBelowRole:
        return item.separator == RailSeparator::Below;
    case BottomGroupRole:
        return item.bottomGroup;
    case IconRole:
        return item.icon;
    case TooltipRole:
        return item.tooltip();
    default:
        return {};
    }
}

QHash<int, QByteArray> RailModel::roleNames() const {
    // Replaces the default names, so QML reads the text as "label"; the display role has no name
    // here.
    return {
        {KeyRole, "key"},
        {LabelRole, "label"},
        {ComingSoonRole, "comingSoon"},
        {BadgeRole, "badge"},
        {SeparatorAboveRole, "separatorAbove"},
        {SeparatorBelowRole, "separatorBelow"},
        {BottomGroupRole, "bottomGroup"},
        {IconRole, "icon"},
        {TooltipRole, "tooltip"},
    };
}

int RailModel::badgeAt(int row) const {
    // The row isn't checked here: callers must pass one from 0 to rowCount() - 1, as data() does
    // after its index check.
    const RailItem &item = railItems().at(row);
    switch (item.badge) {
    case RailBadge::Sample:
        return item.sampleBadge;
    case RailBadge::TotalUnread:
        return totalUnread_;
    case RailBadge::UnreadConversations:
        return unreadConversations_;
    case RailBadge::None:
        break;
    }
    return 0;
}

void RailModel::setTotalUnread(int count) {
    if (count == totalUnread_)
        return;
    // Stored before the signals, because views that react to dataChanged read the count back
    // through badgeAt().
    totalUnread_ = count;
    _badgeChanged(RailBadge::TotalUnread);
    Q_EMIT totalUnreadChanged();
}

void RailModel::setUnreadConversations(int count) {
    if (count == unreadConversations_)
        return;
    unreadConversations_ = count;
    _badgeChanged(RailBadge::UnreadConversations);
    Q_EMIT unreadConversationsChanged();
}

void RailModel::_badgeChanged(RailBadge kind) {
    const QList<RailItem> &items = railItems();
    for (int row = 0; row < items.size(); ++row) {
        // Naming just the badge role lets views keep the row's other values.
        if (items.at(row).badge == kind)
            Q_EMIT dataChanged(index(row), index(row), {BadgeRole});
    }
}

} // namespace ostrel
