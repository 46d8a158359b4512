#include "presentation/chat/message_links.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TextRun plain(const char *text) {
    return TextRun{QString::fromUtf8(text), false, QString()};
}

TextRun link(const char *url) {
    return TextRun{QString::fromUtf8(url), true, QString::fromUtf8(url)};
}

TEST(MessageLinksTest, OnlyWebAddressesBecomeLinks) {
    struct Case {
        QString body;
        QList<TextRun> runs;
    };
    const std::vector<Case> cases{
        {"", {}},
        {"no links here", {plain("no links here")}},
        {"see https://example.org", {plain("see "), link("https://example.org")}},
        {"https://example.org/a?b=1#c now", {link("https://example.org/a?b=1#c"), plain(" now")}},
        {"Look: http://example.org/x.", {plain("Look: "), link("http://example.org/x"), plain(".")}},
        {"really?https://a.example!", {plain("really?"), link("https://a.example"), plain("!")}},
        {"(https://example.org/page)", {plain("("), link("https://example.org/page"), plain(")")}},
        {"https://en.wikipedia.org/wiki/Foo_(bar), ok",
         {link("https://en.wikipedia.org/wiki/Foo_(bar)"), plain(", ok")}},
        {"\"https://example.org\"", {plain("\""), link("https://example.org"), plain("\"")}},
        {"HTTPS://Example.org/A", {link("HTTPS://Example.org/A")}},
        {"a https://x.example/1, b http://y.example/2",
         {plain("a "), link("https://x.example/1"), plain(", b "), link("http://y.example/2")}},
        {"<b>https://example.org</b>", {plain("<b>"), link("https://example.org"), plain("</b>")}},
        {"https:// nothing", {plain("https:// nothing")}},
        {"https://...", {plain("https://...")}},
        {"nothttps://example.org", {plain("nothttps://example.org")}},
        {"ftp://example.org javascript:alert(1) www.example.org",
         {plain("ftp://example.org javascript:alert(1) www.example.org")}},
        {"line\nhttps://example.org\nnext", {plain("line\n"), link("https://example.org"), plain("\nnext")}},
    };
    for (const auto &c : cases) {
        const QList<TextRun> runs = splitLinks(c.body);
        EXPECT_EQ(runs, c.runs) << c.body.toStdString();
        QString joined;
        for (const auto &run : runs)
            joined += run.text;
        EXPECT_EQ(joined, c.body) << c.body.toStdString();
    }
}

// What a text view shows for the rich text: its characters and its anchors.
struct Rendered {
    QString text;
    QStringList hrefs;
};

Rendered render(const QString &html) {
    QTextDocument document;
    document.setHtml(html);
    Rendered rendered{document.toPlainText(), {}};
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                rendered.hrefs.append(it.fragment().charFormat().anchorHref());
    return rendered;
}

TEST(MessageLinksTest, RichTextShowsTheBodyLiterally) {
    const std::vector<QString> bodies{
        "plain",
        "<b>bold?</b> <i>no</i> <img src=\"x.png\">",
        "<a href=\"javascript:alert(1)\">click</a>",
        "&amp; &lt; &#39; ' \" &",
        "<script>alert(1)</script>",
        "two  spaces,\nthree   and a\nline break",
        "%1 %2 stays",
        "  leading and trailing  ",
    };
    for (const auto &body : bodies) {
        const Rendered rendered = render(linkedRichText(body));
        EXPECT_EQ(rendered.text, body) << body.toStdString();
        EXPECT_TRUE(rendered.hrefs.isEmpty()) << body.toStdString();
    }
}

TEST(MessageLinksTest, RichTextLinksCarryTheirAddress) {
    const QString body = QStringLiteral("see <https://example.org/a?x=1&y=\"2\"> and http://b.example/%22'q'.");
    const Rendered rendered = render(linkedRichText(body));
    EXPECT_EQ(rendered.text, body);
    EXPECT_EQ(rendered.hrefs, (QStringList{"https://example.org/a?x=1&y=", "http://b.example/%22'q"}));
}

} // namespace
} // namespace ostrel
