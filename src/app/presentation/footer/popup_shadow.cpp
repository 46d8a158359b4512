#include "presentation/footer/popup_shadow.h"

#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ostrel {

namespace {

qreal sigmaOf(qreal blur) {
    return blur > 0 ? 0.57735 * blur + 0.5 : 0;
}

std::vector<float> gaussianKernel(qreal sigma, int reach) {
    std::vector<float> kernel(2 * reach + 1);
    float sum = 0;
    for (int i = -reach; i <= reach; ++i) {
        const float weight = std::exp(-float(i * i) / float(2 * sigma * sigma));
        kernel[i + reach] = weight;
        sum += weight;
    }
    for (float &weight : kernel)
        weight /= sum;
    return kernel;
}

// One pass of the separable blur over a side × side coverage map.
std::vector<float> blurPass(const std::vector<float> &in, int side, const std::vector<float> &kernel, bool rows) {
    const int reach = int(kernel.size() / 2);
    std::vector<float> out(in.size(), 0.f);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            float sum = 0;
            for (int k = -reach; k <= reach; ++k) {
                const int sx = rows ? x + k : x;
                const int sy = rows ? y : y + k;
                if (sx >= 0 && sx < side && sy >= 0 && sy < side)
                    sum += kernel[k + reach] * in[sy * side + sx];
            }
            out[y * side + x] = sum;
        }
    }
    return out;
}

} // namespace

int popupShadowReach(qreal blur) {
    return int(std::ceil(3 * sigmaOf(blur)));
}

int popupShadowTileBorder(const PopupShadowLook &look) {
    // Outside the card the shadow fades over `reach`; inside it is only seen
    // through the card's border, but the card must reach `reach` deep for
    // the fade outside to be right.
    return 2 * popupShadowReach(look.blur) + int(std::ceil(look.cornerRadius));
}

QImage popupShadowTile(const PopupShadowLook &look) {
    const int reach = popupShadowReach(look.blur);
    const int border = popupShadowTileBorder(look);
    const int side = 2 * border + 1;

    QImage card(side, side, QImage::Format_ARGB32_Premultiplied);
    card.fill(Qt::transparent);
    {
        QPainter painter(&card);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(reach, reach, side - 2 * reach, side - 2 * reach), look.cornerRadius,
                               look.cornerRadius);
        painter.fillPath(outline, Qt::black);
    }

    std::vector<float> coverage(std::size_t(side) * side);
    for (int y = 0; y < side; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(card.constScanLine(y));
        for (int x = 0; x < side; ++x)
            coverage[y * side + x] = qAlpha(line[x]) / 255.f;
    }
    if (reach > 0) {
        const auto kernel = gaussianKernel(sigmaOf(look.blur), reach);
        coverage = blurPass(blurPass(coverage, side, kernel, true), side, kernel, false);
    }

    QImage tile(side, side, QImage::Format_ARGB32_Premultiplied);
    const qreal opacity = std::clamp(look.opacity, 0.0, 1.0);
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(tile.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = qRgba(0, 0, 0, qRound(255 * opacity * std::clamp(coverage[y * side + x], 0.f, 1.f)));
    }
    return tile;
}

PopupShadowProvider::PopupShadowProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage PopupShadowProvider::requestImage(const QString &id, QSize *size, const QSize &) {
    const QStringList parts = id.split(QLatin1Char('/'));
    PopupShadowLook look;
    if (parts.size() == 3) {
        look.cornerRadius = std::max(0.0, parts[0].toDouble());
        look.blur = std::clamp(parts[1].toDouble(), 0.0, 120.0);
        look.opacity = parts[2].toDouble();
    }
    QImage tile = popupShadowTile(look);
    if (size)
        *size = tile.size();
    return tile;
}

} // namespace ostrel
