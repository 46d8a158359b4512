#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

namespace ostrel {

// Tells the days of a conversation apart: year-month-day of the local date,
// without zero padding (5 March 2024 gives "2024-3-5").
QString dayKey(qint64 millisecondsSinceEpoch);

// The label of a day divider, counted in whole calendar days between the
// local dates of `now` and of the time: "Today", "Yesterday", else "5 March",
// with the year ("5 March 2023") when it is not the year of `now`.
QString dayLabel(qint64 millisecondsSinceEpoch, const QDateTime &now);
QString dayLabel(qint64 millisecondsSinceEpoch);

} // namespace ostrel
