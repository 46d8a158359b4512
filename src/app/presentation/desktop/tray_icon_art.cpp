#include "presentation/desktop/tray_icon_art.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <array>

namespace ostrel {

namespace {

// The sizes trays ask for, from the classic 16 and 22 to hi-dpi panels.
constexpr std::array kSizes{16, 22, 24, 32, 48, 64};

// The palette's brand gradient (dark theme) and its badge red.
const QColor kGradientStart(0x38, 0xD3, 0xE0);
const QColor kGradientMiddle(0x4F, 0xB6, 0xE8);
const QColor kGradientEnd(0x4F, 0x8D, 0xE8);
const QColor kBadgeFill(0xE5, 0x48, 0x4D);

QPixmap transparentPixmap(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap drawFallback(int size) {
    QPixmap pixmap = transparentPixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, size, size);
    gradient.setColorAt(0.0, kGradientStart);
    gradient.setColorAt(0.5, kGradientMiddle);
    gradient.setColorAt(1.0, kGradientEnd);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    const qreal margin = size / 16.0;
    painter.drawEllipse(QRectF(margin, margin, size - 2 * margin, size - 2 * margin));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, size / 8.0));
    const qreal ring = size * 0.3;
    painter.drawEllipse(QRectF(ring, ring, size - 2 * ring, size - 2 * ring));
    return pixmap;
}

QPixmap drawWithCount(const QIcon &base, int size, int count) {
    QPixmap pixmap = transparentPixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.drawPixmap(0, 0, base.pixmap(QSize(size, size), 1.0));

    const QString text = QString::number(std::min(count, 99));
    // Big enough to read at 16 pixels, small enough to leave the picture seen.
    const qreal height = std::max(9.0, size * 0.58);
    QFont font;
    font.setBold(true);
    font.setPixelSize(std::max(7, qRound(height * 0.78)));
    painter.setFont(font);
    const qreal textWidth = painter.fontMetrics().horizontalAdvance(text);
    const qreal width = std::max(height, textWidth + height * 0.45);
    const QRectF pill(size - width, 0, width, height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBadgeFill);
    painter.drawRoundedRect(pill, height / 2, height / 2);
    painter.setPen(Qt::white);
    painter.drawText(pill, Qt::AlignCenter, text);
    return pixmap;
}

} // namespace

QIcon trayIcon(const QString &path) {
    QIcon icon(path);
    if (icon.isNull() || icon.availableSizes().isEmpty())
        return fallbackTrayIcon();
    return icon;
}

QIcon fallbackTrayIcon() {
    QIcon icon;
    for (int size : kSizes)
        icon.addPixmap(drawFallback(size));
    return icon;
}

QIcon trayIconWithCount(const QIcon &base, int count) {
    if (count <= 0)
        return base;
    QIcon icon;
    for (int size : kSizes)
        icon.addPixmap(drawWithCount(base, size, count));
    return icon;
}

} // namespace ostrel
