/*
 * Answers image requests from QML by splitting the id into a name and drawing options, settling
 * the pixel size, and handing the SVG bytes to renderOutlineIcon. Bad options fall back to their
 * defaults, and a bad name gives a blank image of the requested size, so the caller gets an image
 * either way.
 */
#include "presentation/icons/icon_image_provider.h"

#include "presentation/icons/outline_icon_renderer.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QtDebug>

namespace ostrel {

namespace {

struct IconRequest {
    QString name;
    std::optional<qreal> stroke;
    QColor colour{Qt::black};
};

IconRequest parsed(const QString &id) {
    IconRequest request;
    const qsizetype queryStart = id.indexOf(QLatin1Char('?'));
    // With no '?' the index is -1, and left() then returns the whole id, so the name is complete
    // before the early return.
    request.name = id.left(queryStart);
    if (queryStart < 0)
        return request;
    const QUrlQuery query(id.mid(queryStart + 1));
    bool ok = false;
    const qreal stroke = query.queryItemValue(QStringLiteral("stroke"), QUrl::FullyDecoded).toDouble(&ok);
    // Text that is not a number, zero and negative widths leave the stroke unset, and the icon
    // keeps its own.
    if (ok && stroke > 0)
        request.stroke = stroke;
    QString colour = query.queryItemValue(QStringLiteral("color"), QUrl::FullyDecoded);
    // A literal '#' would begin a URL fragment, so the id may give the colour without it: "ff0000"
    // becomes "#ff0000".
    if (!colour.isEmpty() && !colour.startsWith(QLatin1Char('#')))
        colour.prepend(QLatin1Char('#'));
    if (const QColor given = QColor::fromString(colour); given.isValid())
        request.colour = given;
    return request;
}

QSize pixelSize(const QSize &requested) {
    // An Image may set just one side of its source size; the other side copies it, so 48 by 0
    // gives 48 by 48.
    const int width = requested.width() > 0 ? requested.width() : requested.height();
    const int height = requested.height() > 0 ? requested.height() : requested.width();
    // Checking the width is enough: it is not positive only when neither side was given.
    if (width <= 0)
        return {IconImageProvider::kNaturalSize, IconImageProvider::kNaturalSize};
    return {width, height};
}

// Names are plain Lucide file names; anything else is not looked up at all.
bool isIconName(const QString &name) {
    // Compiled once, on first use. "arrow-left" matches; "Arrow", "arrow_left" and "arrow-" do
    // not.
    static const QRegularExpression iconName(QStringLiteral("^[a-z0-9]+(-[a-z0-9]+)*$"));
    return iconName.match(name).hasMatch();
}

} // namespace

IconImageProvider::IconImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage IconImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize) {
    const IconRequest request = parsed(id);
    const QSize pixels = pixelSize(requestedSize);
    if (size)
        *size = pixels;
    QFile file(QStringLiteral(":/assets/icons/") + request.name + QStringLiteral(".svg"));
    if (!isIconName(request.name) || !file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "[icons] no icon named" << request.name;
        QImage blank(pixels, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, so it has to be filled even to be blank.
        blank.fill(Qt::transparent);
        return blank;
    }
    return renderOutlineIcon(file.readAll(), request.stroke, request.colour, pixels);
}

} // namespace ostrel
