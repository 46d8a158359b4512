/*
 * Turns a peer's session into the texts and pictures shown beside its name. The standard status
 * and the X-status are worked out separately, and both read statusText. Presence text and icon
 * share one lookup, so they agree on the status. Being offline settles presence before any lookup,
 * while the X-status may still show for an offline peer, depending on the caller's flag.
 */
#include "presentation/models/peer_status_text.h"

#include "domain/status_catalogue.h"
#include "presentation/status_pictures.h"

namespace ostrel {

namespace {

std::optional<StandardStatus> onlineStatus(const ChatSession &session) {
    if (!session.isOnline)
        return std::nullopt;
    // A stored id the catalogue knows wins; a missing or unknown one falls back to the show value
    // and status text.
    if (auto status = standardStatusById(session.standardId))
        return status;
    return resolveStandardStatus(session.show, session.statusText);
}

} // namespace

QString presenceText(const ChatSession &session) {
    if (!session.isOnline)
        return QStringLiteral("offline");
    const auto status = onlineStatus(session);
    return status ? status->title : QStringLiteral("В сети");
}

QString presencePicture(const ChatSession &session) {
    if (!session.isOnline)
        return standardStatusIcon(QStringLiteral("offline"));
    const auto status = onlineStatus(session);
    return standardIconById(status ? std::optional<QString>(status->id) : std::nullopt);
}

XStatusInline xStatusInlineOf(const ChatSession &session, bool onlineOnly) {
    const std::optional<XStatusAsset> asset = onlineOnly && !session.isOnline
                                                  ? std::nullopt
                                                  : resolveXStatusAsset(session.statusText, session.xstatusId);
    XStatusInline shown;
    shown.birthday = session.xstatusBirthday;
    // The birthday flag is false here too, so the caller gets a default value that compares equal
    // to XStatusInline{}.
    if (!asset && !shown.birthday)
        return shown;
    shown.shown = true;
    shown.picture = asset ? xStatusPicture(*asset) : QString();
    // The peer's own text wins over the catalogue title, and text of spaces only counts as none.
    const QString title = session.statusText.value_or(QString()).trimmed();
    if (!title.isEmpty())
        shown.title = title;
    else if (asset)
        shown.title = asset->title;
    else
        shown.title = shown.birthday ? QStringLiteral("День рождения") : QStringLiteral("X-статус");
    const QString description = session.xstatusDesc.value_or(QString()).trimmed();
    // Compared after trimming, so a description that repeats the title is not shown twice.
    shown.description = description == shown.title ? QString() : description;
    shown.hoverText = xStatusHoverText(asset ? std::optional<QString>(asset->title) : std::nullopt, shown.birthday,
                                       session.statusText, session.xstatusDesc);
    return shown;
}

} // namespace ostrel
