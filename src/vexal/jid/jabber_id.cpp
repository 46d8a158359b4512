/*
 * Turns address text such as "node@domain/resource" into one string plus the positions of its two
 * separators, from which the accessors cut the parts. The constructor splits the text, prepares
 * node and resource, checks the domain and builds the string anew. unvalidated() finds the
 * separators and keeps the text as it came. A position of -1 means that the part is absent, and
 * both ways throw JabberIDException for text that cannot be split.
 */
#include "vexal/jid/jabber_id.h"

#include "vexal/jid/jabber_id_exception.h"
#include "vexal/jid/part_bounds.h"
#include "vexal/jid/string_preparation_profiles.h"

#include <QHostAddress>
#include <QStringDecoder>

#include <optional>

namespace vexal {
namespace {

// Counted in UTF-8 bytes, not characters: 600 letters of two bytes each are too long.
constexpr qsizetype kMaxPartBytes = 1023;

// Counts the bytes without converting: "aé€" gives 1 + 2 + 3 = 6. A surrogate pair is two units
// but one character of 4 bytes; a lone surrogate counts 3, like the replacement character it would
// be encoded as.
qsizetype utf8Length(QStringView text) {
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            bytes += 1;
        } else if (unit < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

// An absent part differs from an empty one: the first is allowed, the second is refused by
// preparePart.
struct RawParts {
    std::optional<QString> local;
    QString domain;
    std::optional<QString> resource;
};

std::optional<RawParts> splitParts(const QString &text) {
    const auto bounds = findPartBounds(text);
    if (!bounds)
        return std::nullopt;
    const QStringView view(text);
    // Without "@" the position is -1, so the domain starts at 0. For "a@b/c" the positions are 1
    // and 3, giving start 2 and length 1.
    const qsizetype domainStart = bounds->at + 1;
    const qsizetype domainEnd = bounds->slash < 0 ? text.size() : bounds->slash;
    RawParts parts;
    if (bounds->at >= 0)
        parts.local = view.first(bounds->at).toString();
    parts.domain = view.sliced(domainStart, domainEnd - domainStart).toString();
    if (bounds->slash >= 0)
        parts.resource = view.sliced(bounds->slash + 1).toString();
    return parts;
}

bool isDottedIPv4(QStringView text) {
    int parts = 0;
    qsizetype i = 0;
    while (true) {
        int digits = 0;
        int value = 0;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
            value = value * 10 + (text[i].unicode() - u'0');
            // Stopping at the fourth digit also keeps value from overflowing on long digit runs.
            if (++digits > 3)
                return false;
            ++i;
        }
        // A missing group ends here, as in "1..2.3" or after the last dot of "1.2.3.".
        if (digits == 0 || value > 255)
            return false;
        ++parts;
        if (i == text.size())
            return parts == 4;
        if (text[i] != u'.' || parts == 4)
            return false;
        ++i;
    }
}

bool isBracketedIPv6(const QString &text) {
    if (text.size() < 3 || !text.startsWith(u'[') || !text.endsWith(u']'))
        return false;
    const QString inner = text.mid(1, text.size() - 2);
    if (inner.contains(u'%')) // zone ids name a local interface, not a host
        return false;
    const QHostAddress address(inner);
    return address.protocol() == QAbstractSocket::IPv6Protocol;
}

// The value of one hexadecimal digit in either case, or -1 for any other character.
int hexValue(QChar ch) {
    const char16_t unit = ch.unicode();
    if (unit >= u'0' && unit <= u'9')
        return unit - u'0';
    if (unit >= u'a' && unit <= u'f')
        return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'F')
        return unit - u'A' + 10;
    return -1;
}

// URI component decoding: %XX escapes are UTF-8 bytes; "+" stays "+".
std::optional<QString> percentDecode(const QString &text) {
    if (!text.contains(u'%'))
        return text;
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            // Copy the run up to the next escape as UTF-8.
            const qsizetype next = text.indexOf(u'%', i);
            const qsizetype end = next < 0 ? text.size() : next;
            bytes += QStringView(text).sliced(i, end - i).toUtf8();
            // The loop's own increment then lands on the "%" or the end.
            i = end - 1;
            continue;
        }
        // Both digits must exist: in "a%4" the escape is at 1 and 1 + 2 reaches the size 3, so it
        // is refused.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // Bytes are only collected here, since one character may span several escapes: "%C3%A9" is
        // a single "é".
        bytes += char(high * 16 + low);
        i += 2;
    }
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call. The conversion happens on assignment to the QString, so hasError() has to come after
    // it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

// How a localpart or resourcepart is prepared, and what each failure says.
struct PartRules {
    QString (*prepare)(const QString &);
    const char *preparationFailed;
    const char *empty;
    const char *tooLong;
};

const PartRules kLocalpartRules{&StringPreparationProfiles::nodePrep, "Nodeprep failed",
                                "Localpart must not be 0 bytes", "Localpart must be less than 1024 bytes"};
const PartRules kResourcepartRules{&StringPreparationProfiles::resourcePrep, "Resouceprep failed",
                                   "Resource must not be 0 bytes", "Resource must be less than 1024 bytes"};

QString preparePart(const QString &raw, const PartRules &rules) {
    QString prepared;
    try {
        // Whatever the profile throws is turned into the one exception type callers of this class
        // have to handle.
        prepared = rules.prepare(raw);
    } catch (...) {
        throw JabberIDException(QString::fromLatin1(rules.preparationFailed));
    }
    // Emptiness and length are checked on the prepared text, because preparation can remove
    // characters or change their size.
    if (prepared.isEmpty())
        throw JabberIDException(QString::fromLatin1(rules.empty));
    if (utf8Length(prepared) > kMaxPartBytes)
        throw JabberIDException(QString::fromLatin1(rules.tooLong));
    return prepared;
}

// Domains are not nameprepped and keep their case.
QString validateDomain(const QString &domain) {
    QString result = domain;
    // Address literals skip the label rules; the colons of "[::1]" would otherwise be taken for a
    // port.
    if (!isDottedIPv4(domain) && !isBracketedIPv6(domain)) {
        QString undotted = domain;
        // One final dot is dropped, so "example.com." becomes "example.com". A second one leaves
        // an empty label, which is refused below.
        if (undotted.endsWith(u'.'))
            undotted.chop(1);
        // Decoding comes before the checks, so an escaped colon or dot is treated like a plain
        // one: "a%3A1" is refused as a port.
        const auto decoded = percentDecode(undotted);
        if (!decoded)
            throw JabberIDException(QStringLiteral("idna validation failed: ") + undotted);
        if (decoded->contains(u':'))
            throw JabberIDException(QStringLiteral("Domain containing a port: ") + *decoded);
        for (const QStringView label : QStringView(*decoded).split(u'.')) {
            if (label.isEmpty())
                throw JabberIDException(QStringLiteral("Domain containing too many dots: ") + *decoded);
            if (label.startsWith(u'-') || label.endsWith(u'-'))
                throw JabberIDException(QStringLiteral("Domain starting or ending with -: ") + *decoded);
        }
        result = *decoded;
    }
    if (result.isEmpty())
        throw JabberIDException(QStringLiteral("Domain must not be 0 bytes"));
    if (utf8Length(result) > kMaxPartBytes)
        throw JabberIDException(QStringLiteral("Domain must be less than 1024 bytes"));
    return result;
}

} // namespace

JabberID::JabberID(const QString &text) {
    const auto parts = splitParts(text);
    if (!parts)
        throw JabberIDException(QStringLiteral("JID could not be parsed"));

    QString node;
    // An empty node can only mean that none was given, since preparePart throws for an empty
    // result. The lines below rely on this, and likewise for the resource.
    if (parts->local)
        node = preparePart(*parts->local, kLocalpartRules);
    const QString domain = validateDomain(parts->domain);
    QString resource;
    if (parts->resource)
        resource = preparePart(*parts->resource, kResourcepartRules);

    // Prepared parts may hold "@" or "/" no longer (a resource may), so the
    // bounds come from their lengths rather than from searching the text.
    full_ = node.isEmpty() ? domain : node + u'@' + domain;
    at_ = node.isEmpty() ? -1 : node.size();
    if (!resource.isEmpty()) {
        slash_ = full_.size();
        full_ += u'/' + resource;
    }
}

JabberID JabberID::unvalidated(const QString &text) {
    // Only the bounds of the parts: received stanzas carry two addresses
    // each, and most are never taken apart.
    const auto bounds = findPartBounds(text);
    if (!bounds)
        throw JabberIDException(QStringLiteral("JID could not be parsed"));
    JabberID jid;
    // The parts are neither prepared nor measured, so letter case and length stay as received.
    jid.full_ = text;
    jid.at_ = bounds->at;
    jid.slash_ = bounds->slash;
    return jid;
}

QString JabberID::node() const { return at_ < 0 ? QString() : full_.first(at_); }

QString JabberID::domain() const {
    // Without a node at_ is -1, which makes the domain start at 0.
    const qsizetype start = at_ + 1;
    return full_.sliced(start, (slash_ < 0 ? full_.size() : slash_) - start);
}

QString JabberID::resource() const { return slash_ < 0 ? QString() : full_.sliced(slash_ + 1); }

// Without a resource the whole string is already the bare address.
QString JabberID::bare() const { return slash_ < 0 ? full_ : full_.first(slash_); }

} // namespace vexal
