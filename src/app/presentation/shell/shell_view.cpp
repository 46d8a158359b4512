/*
 * Holds the fixed description of the shell's rail as one constant table, together with the lookups
 * that read it. makeRailItems builds the table, railItems keeps the single shared copy, and the
 * other two lookups hand out a reference or pointer into that copy instead of duplicating an
 * entry. Lookup by view uses the enum value as a list index, while lookup by key scans the
 * entries, so the order of the table is tied to the order of ShellView.
 */
#include "presentation/shell/shell_view.h"

namespace ostrel {

namespace {

// Entry i must describe the ShellView whose value is i, because railItem indexes the list with the
// enum value: Mail has value 2 and stands third. Adding, removing or moving a section therefore
// means changing the enum and this list together.
QList<RailItem> makeRailItems() {
    using V = ShellView;
    using S = RailSeparator;
    using B = RailBadge;
    // Decodes as UTF-8 because several panel texts contain a long dash, which takes three bytes
    // and would turn into three wrong characters if read as Latin-1.
    const auto t = [](const char *text) { return QString::fromUtf8(text); };
    // Designated initializers must follow the order in which RailItem declares its fields, and a
    // field left out would get an empty, zero or false value. sampleBadge is non-zero just where
    // badge is Sample, as with the 3 of Mail. The separators frame the coming-soon sections: one
    // line above Mail, one below Reminders and one below AgentMail.
    return {
        {.view = V::Messages, .key = t("messages"), .label = t("Messages"),
         .comingSoon = false, .badge = B::TotalUnread, .sampleBadge = 0,
         .separator = S::None, .bottomGroup = false, .icon = t("message-circle"),
         .headerTitle = t("Messages"), .headerActionIcon = t("message-circle-plus"),
         .headerActionName = t("New chat"), .panelText = t(""),
         .landingTitle = t("Messages"), .landingText = t("")},
        {.view = V::Rooms, .key = t("rooms"), .label = t("Rooms"),
         .comingSoon = false, .badge = B::None, .sampleBadge = 0,
         .separator = S::None, .bottomGroup = false, .icon = t("hash"),
         .headerTitle = t("Rooms"), .headerActionIcon = t("plus"),
         .headerActionName = t("New room"), .panelText = t("Rooms — coming soon"),
         .landingTitle = t("Rooms"), .landingText = t("Group chats will appear here.")},
        {.view = V::Mail, .key = t("mail"), .label = t("Mail"),
         .comingSoon = true, .badge = B::Sample, .sampleBadge = 3,
         .separator = S::Above, .bottomGroup = false, .icon = t("mail"),
         .headerTitle = t("Mail"), .headerActionIcon = t("mail"),
         .headerActionName = t("New mail"), .panelText = t("Mail — coming soon"),
         .landingTitle = t("Mail"), .landingText = t("Mail (coming soon).")},
        {.view = V::Notes, .key = t("notes"), .label = t("Notes"),
         .comingSoon = true, .badge = B::Sample, .sampleBadge = 5,
         .separator = S::None, .bottomGroup = false, .icon = t("sticky-note"),
         .headerTitle = t("Notes"), .headerActionIcon = t("file-pen-line"),
         .headerActionName = t("New note"), .panelText = t("Notes — coming soon"),
         .landingTitle = t("Notes"), .landingText = t("Notes (coming soon).")},
        {.view = V::Calendar, .key = t("calendar"), .label = t("Calendar"),
         .comingSoon = true, .badge = B::Sample, .sampleBadge = 2,
         .separator = S::None, .bottomGroup = false, .icon = t("calendar-days"),
         .headerTitle = t("Calendar"), .headerActionIcon = t("calendar"),
         .headerActionName = t("New event"), .panelText = t("Calendar — coming soon"),
         .landingTitle = t("Calendar"), .landingText = t("Calendar (coming soon).")},
        {.view = V::Reminders, .key = t("reminders"), .label = t("Reminders"),
         .comingSoon = true, .badge = B::Sample, .sampleBadge = 7,
         .separator = S::Below, .bottomGroup = false, .icon = t("bell"),
         .headerTitle = t("Reminders"), .headerActionIcon = t("bell"),
         .headerActionName = t("New reminder"), .panelText = t("Reminders — coming soon"),
         .landingTitle = t("Reminders"), .landingText = t("Reminders (coming soon).")},
        {.view = V::AgentMail, .key = t("agentmail"), .label = t("Agent's Mail"),
         .comingSoon = true, .badge = B::Sample, .sampleBadge = 4,
         .separator = S::Below, .bottomGroup = false, .icon = t("bot"),
         .headerTitle = t("Agent's Mail"), .headerActionIcon = t("bot"),
         .headerActionName = t("Agent tasks"), .panelText = t("Agent's Mail — coming soon"),
         .landingTitle = t("Agent's Mail"), .landingText = t("Agent's Mail (coming soon).")},
        {.view = V::Search, .key = t("search"), .label = t("Search"),
         .comingSoon = false, .badge = B::None, .sampleBadge = 0,
         .separator = S::None, .bottomGroup = false, .icon = t("search"),
         .headerTitle = t("Search"), .headerActionIcon = t("search"),
         .headerActionName = t("Search people"), .panelText = t("Search the directory"),
         .landingTitle = t("Search"), .landingText = t("Search people and conversations.")},
        {.view = V::Contacts, .key = t("contacts"), .label = t("Contacts"),
         .comingSoon = false, .badge = B::UnreadConversations, .sampleBadge = 0,
         .separator = S::None, .bottomGroup = false, .icon = t("users"),
         .headerTitle = t("Contacts"), .headerActionIcon = t("user-plus"),
         .headerActionName = t("Add contact"), .panelText = t("No contacts yet"),
         .landingTitle = t("Contacts"), .landingText = t("Your contact directory.")},
        // Settings alone sits below the gap, where settings are looked for.
        {.view = V::Settings, .key = t("settings"), .label = t("Settings"),
         .comingSoon = false, .badge = B::None, .sampleBadge = 0,
         .separator = S::None, .bottomGroup = true, .icon = t("settings"),
         .headerTitle = t("Settings"), .headerActionIcon = t("settings"),
         .headerActionName = t("Open settings"), .panelText = t("Settings coming soon"),
         .landingTitle = t("Settings"), .landingText = t("Preferences and account settings.")},
    };
}


} // namespace

QString RailItem::tooltip() const {
    // Depends on the comingSoon flag alone: Mail gives "Mail — coming soon", Messages gives plain
    // "Messages".
    return comingSoon ? label + QStringLiteral(" — coming soon") : label;
}

const QList<RailItem> &railItems() {
    // Built on the first call; the language makes concurrent first callers wait for that one
    // initialisation. The list is const from then on, so references and pointers into it hold
    // until static destruction at exit.
    static const QList<RailItem> items = makeRailItems();
    return items;
}

const RailItem &railItem(ShellView view) {
    // The view must be a declared enumerator, from Messages at 0 to Settings at 9, since at()
    // checks its index only through a Qt assertion.
    return railItems().at(static_cast<int>(view));
}

// Compares keys exactly, case included: "agentmail" finds the section labelled "Agent's Mail",
// while "Mail" finds nothing. A non-null result points into the shared table, so the caller must
// not delete it.
const RailItem *railItemByKey(const QString &key) {
    for (const RailItem &item : railItems()) {
        if (item.key == key)
            return &item;
    }
    return nullptr;
}

} // namespace ostrel
