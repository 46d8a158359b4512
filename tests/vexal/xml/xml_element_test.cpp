/*
 * Builds small element trees and checks how they serialise, how they resolve namespaces and
 * whether parent links stay right through append, take and copy. A child without its own
 * declaration takes its namespace from its ancestors, so the tree's links matter to lookups too.
 * Tests that fill a child through the reference from appendChild do so before appending its next
 * sibling.
 */
#include "vexal/xml/xml_element.h"

#include <gtest/gtest.h>

using vexal::XmlElement;

namespace {

XmlElement sampleMessage() {
    XmlElement message("message");
    message.appendAttribute("xmlns", "jabber:client");
    message.appendAttribute("to", "bob@example.com");
    auto &body = message.appendChild(XmlElement("body"));
    body.appendText(u"a < b & \"c\" > d");
    auto &delay = message.appendChild(XmlElement("delay"));
    delay.appendAttribute("xmlns", "urn:xmpp:delay");
    delay.appendAttribute("stamp", "2026-01-01T00:00:00Z");
    return message;
}

TEST(XmlElement, SerialisesWithEscapingAndNoDeclaration) {
    XmlElement element("x");
    // Tab and newline in an attribute must become character references, because an XML parser
    // turns literal ones into spaces. A carriage return in text needs the same, as parsers
    // normalise it to a newline.
    element.appendAttribute("v", "q\"<&>\n\t");
    element.appendText(u"t<&>\r");
    EXPECT_EQ(element.toString(), "<x v=\"q&quot;&lt;&amp;&gt;&#10;&#9;\">t&lt;&amp;&gt;&#13;</x>");
    EXPECT_EQ(XmlElement("empty").toString(), "<empty/>");
}

TEST(XmlElement, CopiesAreDeepAndDetached) {
    const XmlElement message = sampleMessage();
    const XmlElement *delay = message.firstChild(u"delay");
    ASSERT_NE(delay, nullptr);
    EXPECT_EQ(delay->parent(), &message);

    const XmlElement copy(*delay);
    EXPECT_EQ(copy.parent(), nullptr);
    // Equality leaves the parent out: delay sits inside message and copy has no parent, yet they
    // compare equal.
    EXPECT_EQ(copy, *delay);
    // Detached, the copy only sees its own declarations.
    EXPECT_EQ(copy.namespaceUri(), "urn:xmpp:delay");

    XmlElement moved(sampleMessage());
    for (const XmlElement *child : moved.childElements())
        EXPECT_EQ(child->parent(), &moved);
}

TEST(XmlElement, ParentLinksHoldWhileSiblingsAreAppended) {
    // Many siblings with children of their own: every element finds its
    // parent, through appends, a take and a copy.
    XmlElement root("root");
    root.appendAttribute("xmlns", "urn:root");
    for (int i = 0; i < 40; ++i) {
        auto &child = root.appendChild(XmlElement(QStringLiteral("p%1:child").arg(i)));
        // Each child declares the prefix its own name uses, after it has been attached: p7:child
        // gets xmlns:p7 and must resolve to urn:child:7.
        child.appendAttribute(QStringLiteral("xmlns:p%1").arg(i), QStringLiteral("urn:child:%1").arg(i));
        child.appendChild(XmlElement("leaf")).appendText(u"text");
        // The space puts a text node after each child, so root holds 80 nodes but the element
        // range must count 40.
        root.appendText(u" ");
    }
    int index = 0;
    for (const XmlElement *child : root.childElementRange()) {
        EXPECT_EQ(child->parent(), &root);
        EXPECT_EQ(child->namespaceUri(), QStringLiteral("urn:child:%1").arg(index));
        const XmlElement *leaf = child->firstChild(u"leaf");
        ASSERT_NE(leaf, nullptr);
        EXPECT_EQ(leaf->parent(), child);
        // The leaf has no prefix and its parent declares just a prefixed namespace, so the lookup
        // must go on to root's default.
        EXPECT_EQ(leaf->namespaceUri(), "urn:root");
        EXPECT_EQ(leaf->innerText(), "text");
        ++index;
    }
    EXPECT_EQ(index, 40);

    // Taking a child out leaves it detached and the rest in place.
    XmlElement taken = root.takeChild(0);
    EXPECT_EQ(taken.parent(), nullptr);
    // The leaf must point at taken itself, not at the place the child had inside root.
    EXPECT_EQ(taken.firstChild(u"leaf")->parent(), &taken);
    EXPECT_EQ(root.childElements().back()->parent(), &root);

    const XmlElement copy(root);
    for (const XmlElement *child : copy.childElementRange()) {
        // Links in a copy must stay within it, at both levels; one still pointing into root would
        // dangle once root is gone.
        EXPECT_EQ(child->parent(), &copy);
        for (const XmlElement *leaf : child->childElementRange())
            EXPECT_EQ(leaf->parent(), child);
    }
}

TEST(XmlElement, ResolvesNamespacesThroughAncestors) {
    XmlElement stream("stream:stream");
    stream.appendAttribute("xmlns", "jabber:client");
    stream.appendAttribute("xmlns:stream", "http://etherx.jabber.org/streams");
    auto &features = stream.appendChild(XmlElement("stream:features"));
    auto &bind = features.appendChild(XmlElement("bind"));
    EXPECT_EQ(features.namespaceUri(), "http://etherx.jabber.org/streams");
    // An unprefixed name uses the nearest default declaration. The features element has none, so
    // bind gets the one from stream, two levels up.
    EXPECT_EQ(bind.namespaceUri(), "jabber:client");
    // The xml prefix is bound by the XML namespace standard and resolves without a declaration.
    EXPECT_EQ(bind.lookupNamespace(u"xml"), "http://www.w3.org/XML/1998/namespace");
    EXPECT_FALSE(bind.lookupNamespace(u"unbound").has_value());
    EXPECT_EQ(features.localName(), u"features");
    EXPECT_EQ(features.prefix(), u"stream");
}

TEST(XmlElement, InnerTextJoinsDescendantTextAndAttributesKeepOrder) {
    XmlElement element = sampleMessage();
    EXPECT_EQ(element.innerText(), "a < b & \"c\" > d");
    // Setting an existing name replaces the value in place, so "to" stays at index 1 behind xmlns,
    // while the new "id" goes to the end at index 2.
    element.setAttribute("to", "carol@example.com");
    element.setAttribute("id", "1");
    ASSERT_EQ(element.attributes().size(), 3u);
    EXPECT_EQ(element.attributes()[1].value, "carol@example.com");
    EXPECT_EQ(element.attributes()[2].name, "id");
}

TEST(XmlElement, ChildElementRangeSkipsTextLikeChildElements) {
    XmlElement element("p");
    element.appendText(u"lead ");
    element.appendChild(XmlElement("a"));
    element.appendText(u" middle ");
    element.appendChild(XmlElement("b"));
    element.appendText(u" tail");
    std::vector<const XmlElement *> walked;
    for (const XmlElement *child : element.childElementRange())
        walked.push_back(child);
    EXPECT_EQ(walked, element.childElements());
    ASSERT_EQ(walked.size(), 2u);
    EXPECT_EQ(walked[1]->qualifiedName(), "b");
    int none = 0;
    for ([[maybe_unused]] const XmlElement *child : XmlElement("empty").childElementRange())
        ++none;
    EXPECT_EQ(none, 0);
}

TEST(XmlElement, LocalNameStringSharesAnUnprefixedName) {
    const XmlElement plain("message");
    // Without a prefix the local name is the whole name, so the same string buffer is handed out
    // instead of a copy.
    EXPECT_TRUE(plain.localNameString().isSharedWith(plain.qualifiedName()));
    EXPECT_EQ(XmlElement("stream:features").localNameString(), "features");
    EXPECT_EQ(vexal::localNameStringOf("xml:lang"), "lang");
}

} // namespace
