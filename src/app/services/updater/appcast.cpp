/*
 * Turns the feed's XML into a list of releases and picks the highest. fromXml() walks rss, channel
 * and item with one forward-only reader that the helpers share. Each helper starts on an opening
 * tag and must leave the reader on the matching closing tag, or its caller's loop would lose its
 * place. Items for other systems are dropped while reading, so newest() only has to compare
 * versions.
 */
#include "services/updater/appcast.h"

#include "services/updater/update_check_error.h"

#include <QXmlStreamReader>

namespace ostrel {

namespace {

const QString kSparkleNamespace = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");
const QString kThisSystem = QStringLiteral("linux");

// The empty namespace matters: an Atom link element inside a channel or item is not taken for the
// RSS one.
bool isPlain(const QXmlStreamReader &reader, QStringView name) {
    return reader.namespaceUri().isEmpty() && reader.name() == name;
}

bool isSparkle(const QXmlStreamReader &reader, QStringView name) {
    return reader.namespaceUri() == kSparkleNamespace && reader.name() == name;
}

// Moves the reader to the closing tag. Text inside nested markup is dropped, so "New <b>big</b>
// release" loses "big".
QString textOf(QXmlStreamReader &reader) {
    return reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
}

// Strict parsing turns a malformed address into an invalid QUrl instead of a repaired one.
QUrl urlOf(const QString &text) {
    return text.isEmpty() ? QUrl() : QUrl(text, QUrl::StrictMode);
}

// The enclosure's attributes fill what the item's own elements left open.
struct Enclosure {
    QString version;
    QString shortVersionString;
    QString os;
};

// Enclosure values are kept aside until the item ends, so the result does not depend on whether
// the enclosure comes before or after the item's own elements.
AppcastItem readItem(QXmlStreamReader &reader) {
    AppcastItem item;
    Enclosure enclosure;
    while (reader.readNextStartElement()) {
        if (isPlain(reader, u"title")) {
            item.title = textOf(reader);
        } else if (isPlain(reader, u"link")) {
            item.link = urlOf(textOf(reader));
        } else if (isSparkle(reader, u"version")) {
            item.version = textOf(reader);
        } else if (isSparkle(reader, u"shortVersionString")) {
            item.shortVersionString = textOf(reader);
        } else if (isSparkle(reader, u"releaseNotesLink")) {
            item.releaseNotesLink = urlOf(textOf(reader));
        } else if (isSparkle(reader, u"os")) {
            item.os = textOf(reader);
        } else if (isPlain(reader, u"enclosure")) {
            // Taken before the skip below, which moves the reader past this element. With several
            // enclosures the last one counts.
            const QXmlStreamAttributes attributes = reader.attributes();
            enclosure.version = attributes.value(kSparkleNamespace, QStringLiteral("version")).trimmed().toString();
            enclosure.shortVersionString =
                attributes.value(kSparkleNamespace, QStringLiteral("shortVersionString")).trimmed().toString();
            enclosure.os = attributes.value(kSparkleNamespace, QStringLiteral("os")).trimmed().toString();
            reader.skipCurrentElement();
        } else {
            reader.skipCurrentElement();
        }
    }
    // Each field falls back separately: an item with its own version but no system still takes the
    // system from its enclosure.
    if (item.version.isEmpty())
        item.version = enclosure.version;
    if (item.shortVersionString.isEmpty())
        item.shortVersionString = enclosure.shortVersionString;
    if (item.os.isEmpty())
        item.os = enclosure.os;
    return item;
}

// "Linux" and "linux" both match, and so does an item that names no system.
bool isForThisSystem(const AppcastItem &item) {
    return item.os.isEmpty() || item.os.compare(kThisSystem, Qt::CaseInsensitive) == 0;
}

// Appends to what is already there, so a feed with two channels yields the items of both and the
// last title read.
void readChannel(QXmlStreamReader &reader, Appcast &appcast) {
    while (reader.readNextStartElement()) {
        if (isPlain(reader, u"title")) {
            appcast.title = textOf(reader);
        } else if (isPlain(reader, u"item")) {
            AppcastItem item = readItem(reader);
            if (isForThisSystem(item))
                appcast.items.append(std::move(item));
        } else {
            reader.skipCurrentElement();
        }
    }
}

} // namespace

QString AppcastItem::displayVersion() const {
    return shortVersionString.isEmpty() ? version : shortVersionString;
}

std::optional<ReleaseVersion> AppcastItem::releaseVersion() const {
    // The short version stands in only when version is empty, not when it is unreadable. With
    // version "142" and short version "1.5.0" the item is ordered as 142.
    return ReleaseVersion::fromString(version.isEmpty() ? shortVersionString : version);
}

Appcast Appcast::fromXml(QByteArrayView xml) {
    QXmlStreamReader reader(xml.toByteArray());
    Appcast appcast;
    bool sawChannel = false;
    if (reader.readNextStartElement()) {
        if (!isPlain(reader, u"rss"))
            throw UpdateCheckError(QStringLiteral("not an appcast: the document is <%1>, not <rss>")
                                       .arg(reader.qualifiedName().toString()));
        while (reader.readNextStartElement()) {
            if (isPlain(reader, u"channel")) {
                sawChannel = true;
                readChannel(reader, appcast);
            } else {
                reader.skipCurrentElement();
            }
        }
    }
    // Reads on to the end, so that anything broken after the feed counts too.
    while (!reader.atEnd() && !reader.hasError())
        reader.readNext();
    // Checked before the missing channel, so an empty or truncated document is reported as
    // malformed, with its position. Items read before the error are discarded.
    if (reader.hasError())
        throw UpdateCheckError(QStringLiteral("malformed appcast: %1 (line %2, column %3)")
                                   .arg(reader.errorString())
                                   .arg(reader.lineNumber())
                                   .arg(reader.columnNumber()));
    if (!sawChannel)
        throw UpdateCheckError(QStringLiteral("not an appcast: no <channel> in the feed"));
    return appcast;
}

std::optional<AppcastItem> Appcast::newest() const {
    std::optional<AppcastItem> best;
    std::optional<ReleaseVersion> bestVersion;
    for (const AppcastItem &item : items) {
        const auto version = item.releaseVersion();
        // Strictly greater, so the first of equal versions stays: from 1.4.0, 1.5.0 and 1.5 the
        // second item is returned.
        if (version && (!bestVersion || *version > *bestVersion)) {
            best = item;
            bestVersion = version;
        }
    }
    return best;
}

} // namespace ostrel
