/*
 * Renders icons through the image provider and judges them by their pixels. An id is an icon name
 * followed by optional stroke and color parameters, and most checks go through one helper that
 * asks a fresh provider and brings the picture to a common format. Total alpha serves as the
 * measure of how much was drawn, which lets stroke widths and blank images be compared without
 * reference pictures. Failed lookups are observed through Qt's global message handler.
 */
#include "presentation/icons/icon_image_provider.h"

#include <QDir>
#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace ostrel {
namespace {

// Keeps the warnings logged while it lives.
class CapturedWarnings {
public:
    // The message list is shared by all instances, so it is cleared here; otherwise warnings from
    // an earlier capture would be counted again.
    CapturedWarnings() : previous_(qInstallMessageHandler(&CapturedWarnings::capture)) { messages().clear(); }
    ~CapturedWarnings() { qInstallMessageHandler(previous_); }
    // A copy would put the previous handler back a second time, possibly while another capture is
    // still running.
    CapturedWarnings(const CapturedWarnings &) = delete;
    CapturedWarnings &operator=(const CapturedWarnings &) = delete;

    // The list is static because Qt's message handler is a plain function pointer and cannot carry
    // an object.
    static QStringList &messages() {
        static QStringList all;
        return all;
    }

private:
    // Messages of other types are dropped, and nothing is passed on to the previous handler while
    // the capture lives.
    static void capture(QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type == QtWarningMsg)
            messages() << message;
    }
    QtMessageHandler previous_;
};

QImage request(const QString &id, QSize requested = {48, 48}, QSize *reported = nullptr) {
    IconImageProvider provider;
    QSize size;
    QImage image = provider.requestImage(id, &size, requested);
    if (reported)
        *reported = size;
    // ARGB32 keeps colour unpremultiplied, so a half-transparent pixel still shows the full colour
    // it was drawn with.
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Sum of the alpha of every pixel: how much the icon covers.
long long ink(const QImage &image) {
    long long sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y));
    return sum;
}

TEST(IconImageProviderTest, DrawsTheIconOnlyInTheGivenColour) {
    struct Case {
        QString colour;
        QColor expected;
    };
    const std::vector<Case> cases{
        {"ff0000", QColor(255, 0, 0)},
        {"%231e90d8", QColor(0x1e, 0x90, 0xd8)},       // "#" escaped, as a URL carries it
        {"801e90d8", QColor(0x1e, 0x90, 0xd8, 0x80)},  // with alpha, as QML writes it
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.colour.toStdString());
        const QImage image = request("check?stroke=2&color=" + c.colour);
        int strongest = 0;
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                strongest = std::max(strongest, qAlpha(pixel));
                if (qAlpha(pixel) < 64)
                    continue;  // antialiased rims round too coarsely to compare
                ++inked;
                EXPECT_NEAR(qRed(pixel), c.expected.red(), 8);
                EXPECT_NEAR(qGreen(pixel), c.expected.green(), 8);
                EXPECT_NEAR(qBlue(pixel), c.expected.blue(), 8);
            }
        }
        // Guards the colour checks above: an empty or very faint picture would skip every pixel
        // and pass them unseen.
        EXPECT_GT(inked, 40);
        // The strongest pixel lies fully inside a stroke, so its alpha is that of the colour
        // itself: 0x80 gives 128, within 2.
        EXPECT_NEAR(strongest, c.expected.alpha(), 2);
    }
}

TEST(IconImageProviderTest, DrawsAtTheRequestedPixelSize) {
    struct Case {
        QSize requested;
        QSize expected;
    };
    // A width of 0 is filled in from the height, as the icons are square. A default QSize is
    // invalid (-1 by -1) and selects the 24 by 24 grid.
    const std::vector<Case> cases{
        {{20, 20}, {20, 20}},
        {{40, 40}, {40, 40}},   // 20 logical pixels at a device pixel ratio of 2
        {{0, 36}, {36, 36}},
        {{}, {24, 24}},         // no size asked: the icon's own grid
    };
    for (const auto &c : cases) {
        QSize reported;
        const QImage image = request("sun?color=000000", c.requested, &reported);
        EXPECT_EQ(image.size(), c.expected);
        EXPECT_EQ(reported, c.expected);
        EXPECT_GT(ink(image), 0);
    }
}

TEST(IconImageProviderTest, StrokeWidthChangesTheInk) {
    const long long thin = ink(request("circle?stroke=1&color=000000"));
    const long long rail = ink(request("circle?stroke=1.75&color=000000"));
    const long long thick = ink(request("circle?stroke=3&color=000000"));
    // Ink grows roughly with the stroke: 1 to 1.75 and 1.75 to 3 are both factors of about 1.7, so
    // a bound of 1.5 leaves room for antialiasing and line ends.
    EXPECT_GT(rail, thin * 3 / 2);
    EXPECT_GT(thick, rail * 3 / 2);
    // Without a stroke the icon keeps its own width (2 in the Lucide grid).
    EXPECT_EQ(ink(request("circle?color=000000")), ink(request("circle?stroke=2&color=000000")));
}

TEST(IconImageProviderTest, UnknownNameGivesATransparentImageAndAWarning) {
    // A name with a path in it and an empty name are treated like an unknown one: the picture
    // keeps the requested size but stays blank.
    for (const QString name : {"no-such-icon", "../brand/app_icon_512", ""}) {
        SCOPED_TRACE(name.toStdString());
        // Created anew for each name, so the count of one below belongs to this request alone.
        CapturedWarnings warnings;
        QSize reported;
        const QImage image = request(name + "?stroke=1.5&color=ff0000", {32, 32}, &reported);
        EXPECT_EQ(image.size(), QSize(32, 32));
        EXPECT_EQ(reported, QSize(32, 32));
        EXPECT_EQ(ink(image), 0);
        ASSERT_EQ(CapturedWarnings::messages().size(), 1);
        EXPECT_EQ(CapturedWarnings::messages().front(), "[icons] no icon named " + name);
    }
}

TEST(IconImageProviderTest, EveryShippedIconDraws) {
    const QStringList files = QDir(QStringLiteral(":/assets/icons")).entryList({QStringLiteral("*.svg")});
    // An empty listing would let the loop pass without testing anything.
    EXPECT_FALSE(files.isEmpty());
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        // Cutting four characters removes ".svg" and leaves the name used in the id. The bound
        // equals ten fully opaque pixels out of 400, enough to catch an icon that parses but draws
        // nothing.
        EXPECT_GT(ink(request(file.chopped(4) + "?stroke=1.5&color=000000", {20, 20})), 255 * 10);
    }
}

} // namespace
} // namespace ostrel
