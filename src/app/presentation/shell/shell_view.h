#pragma once

#include <QList>
#include <QString>

namespace ostrel {

// The rail's sections, in the rail's order. (The leading underscore of the
// private name `_View` is dropped: such names are reserved in C++.)
enum class ShellView {
    Messages,
    Rooms,
    Mail,
    Notes,
    Calendar,
    Reminders,
    AgentMail,
    Search,
    Contacts,
    Settings,
};

// Where a rail button's separator line stands.
enum class RailSeparator { None, Above, Below };

// Which badge a rail button shows: none, the fixed sample count of a
// coming-soon section, or one of the two counts derived from the chat.
enum class RailBadge { None, Sample, TotalUnread, UnreadConversations };

// One rail button and everything the shell draws for its section: the panel
// header, the panel's placeholder body and the landing view.
struct RailItem {
    ShellView view;
    QString key;          // the section's name as the views use it ("messages")
    QString label;        // button label, tooltip and accessible name
    bool comingSoon;
    RailBadge badge;
    int sampleBadge;      // the count shown when badge is Sample
    RailSeparator separator;
    bool bottomGroup;     // below the rail's flexible gap
    QString icon;         // outline icon name
    QString headerTitle;
    QString headerActionIcon;
    QString headerActionName; // accessible name of the header action
    QString panelText;    // placeholder body of the panel ("" for the list)
    QString landingTitle;
    QString landingText;

    // The tooltip: the label, marked when the section is not there yet.
    QString tooltip() const;

    bool operator==(const RailItem &) const = default;
};

// The ten rail buttons in their order.
const QList<RailItem> &railItems();
const RailItem &railItem(ShellView view);
// The item whose key is `key`, or null.
const RailItem *railItemByKey(const QString &key);

} // namespace ostrel
