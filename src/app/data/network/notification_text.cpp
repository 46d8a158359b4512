/*
 * Chooses the text a message notification shows, and builds the IQ that registers a push token.
 */
#include "data/network/notification_text.h"

#include "vexal/xml/xml_element.h"

namespace ostrel {

QString previewBody(const std::optional<QString> &body, const std::optional<QString> &mediaType) {
    // A media type outranks the body, which is read only when there is none. Lower case makes
    // "Image/PNG" count as a photo.
    const QString mime = mediaType.value_or(QString()).toLower();
    if (mime.startsWith(u"audio/"))
        return QStringLiteral("Voice message");
    if (mime.startsWith(u"image/"))
        return QStringLiteral("Photo");
    if (mime.startsWith(u"video/"))
        return QStringLiteral("Video");
    if (!mime.isEmpty())
        return QStringLiteral("File");

    const QString text = body.value_or(QString()).trimmed();
    if (text.isEmpty())
        return QStringLiteral("New message");
    // The markers must be the whole trimmed text; "[photo] of us" is shown as written.
    if (text == u"[voice message]")
        return QStringLiteral("Voice message");
    if (text == u"[photo]")
        return QStringLiteral("Photo");
    static const QString filePrefix = QStringLiteral("[file]");
    if (text.startsWith(filePrefix)) {
        // "[file] plan.pdf" shows "plan.pdf", and a bare "[file]" shows "File".
        const QString fileName = text.mid(filePrefix.size()).trimmed();
        return fileName.isEmpty() ? QStringLiteral("File") : fileName;
    }
    return text;
}

// The id stands inside quotes and the token between tags, so each needs its own kind of escaping.
QString registerIq(const QString &id, bool sandbox, const QString &token) {
    QString xml = QStringLiteral("<iq type=\"set\" id=\"");
    vexal::appendEscapedAttribute(xml, id);
    xml += QStringLiteral("\"><register xmlns=\"urn:ostrel:push:0\"><token>");
    vexal::appendEscapedText(xml, token);
    xml += QStringLiteral("</token><platform>macos</platform><sandbox>");
    xml += sandbox ? QStringLiteral("true") : QStringLiteral("false");
    xml += QStringLiteral("</sandbox></register></iq>");
    return xml;
}

} // namespace ostrel
