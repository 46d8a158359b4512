#include "presentation/chat/day_label.h"

#include <array>

namespace ostrel {

namespace {

QDate localDateOf(qint64 millisecondsSinceEpoch) {
    return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch).toLocalTime().date();
}

// English names whatever the system locale: the dividers are not translated.
QString monthName(int month) {
    static const std::array<const char *, 12> names{"January", "February", "March",     "April",   "May",      "June",
                                                    "July",    "August",   "September", "October", "November", "December"};
    return QString::fromLatin1(names.at(static_cast<std::size_t>(month - 1)));
}

} // namespace

QString dayKey(qint64 millisecondsSinceEpoch) {
    const QDate date = localDateOf(millisecondsSinceEpoch);
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}

QString dayLabel(qint64 millisecondsSinceEpoch, const QDateTime &now) {
    const QDate date = localDateOf(millisecondsSinceEpoch);
    const QDate today = now.toLocalTime().date();
    // Calendar days rather than 24-hour spans, so a day shortened by a clock
    // change still counts as one.
    const qint64 daysAgo = date.daysTo(today);
    if (daysAgo == 0)
        return QStringLiteral("Today");
    if (daysAgo == 1)
        return QStringLiteral("Yesterday");
    QString label = QStringLiteral("%1 %2").arg(date.day()).arg(monthName(date.month()));
    if (date.year() != today.year())
        label += QStringLiteral(" %1").arg(date.year());
    return label;
}

QString dayLabel(qint64 millisecondsSinceEpoch) {
    return dayLabel(millisecondsSinceEpoch, QDateTime::currentDateTime());
}

} // namespace ostrel
