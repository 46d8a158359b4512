/*
 * Holds the fixed table of standard statuses, which is built on the first call and shared by
 * reference afterwards.
 */
#include "domain/standard_status.h"

namespace ostrel {

const std::vector<StandardStatus> &standardStatuses() {
    // A function-local static is initialised once, even with concurrent first calls, and is const,
    // so references and pointers to its entries stay valid until static destruction.
    static const std::vector<StandardStatus> catalogue = [] {
        // Leaving out the status text gives an absent optional, not an empty string, so text
        // matching skips the entry.
        const auto entry = [](const char *id, const char *title, const char *icon, const char *show,
                              const char *statusText = nullptr) {
            return StandardStatus{QString::fromUtf8(id), QString::fromUtf8(title), QString::fromUtf8(icon),
                                  QString::fromUtf8(show),
                                  statusText ? std::optional<QString>(QString::fromUtf8(statusText)) : std::nullopt};
        };
        // Three entries publish "dnd": the one with that id stands before "occupied" and "evil",
        // so a first-match search for the show value finds it.
        return std::vector<StandardStatus>{
            entry("online", "В сети", "status_online.png", "online"),
            entry("free", "Свободен", "status_free.png", "chat"),
            entry("away", "Отошёл", "status_away.png", "away"),
            entry("dnd", "Не беспокоить", "status_dnd.png", "dnd"),
            entry("na", "Не в сети", "status_na.png", "xa"),
            entry("occupied", "Занят", "status_occupied.png", "dnd"),
            entry("lunch", "Обедаю", "status_lunch.png", "xa", "Обедаю"),
            entry("work", "На работе", "status_work.png", "xa", "На работе"),
            entry("home", "Дома", "status_home.png", "chat", "Дома"),
            entry("evil", "Злой", "status_evil.png", "dnd", "Злой"),
            entry("depression", "Депрессия", "status_depression.png", "away", "Депрессия"),
        };
    }();
    return catalogue;
}

} // namespace ostrel
