#pragma once

#include "services/updater/release_version.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace ostrel {

// One release announced by the appcast feed: an RSS item with the software
// update framework's "sparkle:" elements.
struct AppcastItem {
    QString title;
    // sparkle:version, compared with the running version; on the item or,
    // in older feeds, on its enclosure.
    QString version;
    // sparkle:shortVersionString, shown to the user when present.
    QString shortVersionString;
    QUrl releaseNotesLink; // sparkle:releaseNotesLink
    QUrl link;             // the release's web page, where it can be downloaded
    // sparkle:os of the item or its enclosure; "" for every system.
    QString os;

    // The version for people: the short version string, else the version.
    QString displayVersion() const;
    // The version that orders releases: sparkle:version, else the short one.
    std::optional<ReleaseVersion> releaseVersion() const;

    bool operator==(const AppcastItem &) const = default;
};

// The release feed: the items meant for Linux (or for every system).
struct Appcast {
    QString title;
    QList<AppcastItem> items;

    // Reads an RSS 2.0 appcast. Throws UpdateCheckError when the text is not
    // well-formed XML or not an RSS feed. Items for another system (sparkle:os
    // other than "linux") are left out.
    static Appcast fromXml(QByteArrayView xml);

    // The item with the highest version; items whose version cannot be read
    // are passed over. None when no item has one.
    std::optional<AppcastItem> newest() const;
};

} // namespace ostrel
