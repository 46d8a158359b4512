/*
 * Checks findPartBounds, which locates the '@' and '/' that divide an address, against a slow
 * second reading written out part by part. Each test builds UTF-16 text, runs both on it and
 * expects the same answer, down to both refusing. The inputs run from exhaustive separator
 * positions through seeded random text to parts at the length limit.
 */
#include "vexal/jid/part_bounds.h"

#include <gtest/gtest.h>

#include <QString>

#include <optional>
#include <random>
#include <string>
#include <string_view>

using vexal::PartBounds;
using vexal::findPartBounds;

namespace {

// The rules read the plain way, part by part.
std::optional<PartBounds> splitThePlainWay(std::u16string_view text) {
    constexpr std::size_t kMax = 1023;
    // The slash is looked for first because an '@' after it belongs to the resource: "a/b@c" has
    // domain "a", resource "b@c" and bounds -1 and 1.
    const std::size_t slash = text.find(u'/');
    const std::u16string_view head = text.substr(0, slash);
    const std::size_t at = head.find(u'@');
    if (at != head.npos) {
        const std::u16string_view local = head.substr(0, at);
        if (local.empty() || local.size() > kMax || local.find_first_of(u"\"&':<>") != local.npos
            || head.find(u'@', at + 1) != head.npos)
            return std::nullopt;
    }
    // Without an '@' the whole head is the domain. Only its emptiness and length are checked here,
    // not its characters.
    const std::u16string_view domain = at == head.npos ? head : head.substr(at + 1);
    if (domain.empty() || domain.size() > kMax)
        return std::nullopt;
    if (slash != text.npos) {
        const std::u16string_view resource = text.substr(slash + 1);
        if (resource.empty() || resource.size() > kMax || resource.find_first_of(u"\n\r\u2028\u2029") != resource.npos)
            return std::nullopt;
    }
    // The bounds are offsets into the whole text, -1 for a missing separator: "a@b/c" gives 1 and
    // 3.
    return PartBounds{at == head.npos ? -1 : qsizetype(at), slash == text.npos ? -1 : qsizetype(slash)};
}

// Borrows the characters, so the string must outlive the view; a temporary lasts until the end of
// the full expression.
QStringView view(const std::u16string &text) { return QStringView(text.data(), qsizetype(text.size())); }

} // namespace

TEST(PartBounds, FindsTheSeparatorsWhereverTheyFallInTheText) {
    const std::u16string letters(40, u'a');
    // The ranges include refusals: '@' at 0 leaves no local part, '/' right after '@' no domain,
    // and '/' at 39 no resource.
    for (std::size_t at = 0; at < 36; ++at) {
        for (std::size_t slash = at + 1; slash < 40; ++slash) {
            std::u16string text = letters;
            text[at] = u'@';
            text[slash] = u'/';
            const auto expected = splitThePlainWay(text);
            EXPECT_EQ(findPartBounds(view(text)), expected) << "@ at " << at << ", / at " << slash;
        }
    }
}

TEST(PartBounds, AgreesWithThePlainReadingOnMixedText) {
    // Separators, characters forbidden in some parts, line breaks, and
    // characters above ASCII, in texts that end anywhere within a block.
    const std::u16string_view alphabet = u"ab.1@@//:\"&'<>\n\r\u2028\u2029я\u20ac";
    // The fixed seed makes each run draw the same texts.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<std::size_t> length(0, 50);
    std::geometric_distribution<int> separatorsApart(0.3);
    for (int round = 0; round < 20000; ++round) {
        std::u16string text(length(random), u'x');
        // Mostly letters, as addresses are.
        for (std::size_t i = std::size_t(separatorsApart(random)); i < text.size(); i += 1 + separatorsApart(random))
            text[i] = alphabet[pick(random)];
        EXPECT_EQ(findPartBounds(view(text)), splitThePlainWay(text)) << QString::fromStdU16String(text).toStdString();
    }
}

TEST(PartBounds, PartsAtTheirLengthLimits) {
    // A zero length leaves out the local part or resource together with its separator.
    const auto address = [](std::size_t local, std::size_t domain, std::size_t resource) {
        std::u16string text = local ? std::u16string(local, u'l') + u'@' : std::u16string();
        text += std::u16string(domain, u'd');
        if (resource)
            text += u'/' + std::u16string(resource, u'r');
        return text;
    };
    for (const auto &text : {address(1023, 1023, 1023), address(1024, 5, 5), address(5, 1024, 5),
                             address(5, 5, 1024), address(0, 1024, 0)}) {
        EXPECT_EQ(findPartBounds(view(text)), splitThePlainWay(text)) << text.size();
    }
    // Direct checks, so that the limit does not rest on the two readings agreeing.
    EXPECT_TRUE(findPartBounds(view(address(1023, 1023, 1023))));
    EXPECT_FALSE(findPartBounds(view(address(1024, 5, 5))));
}
