/*
 * Runs a table of frames through ensureWsStanzaNamespace and compares the results as text, so
 * quote style, spacing and attribute position all count. Stanzas with no namespace, or an empty
 * one, must gain jabber:client as their first attribute; frames that already declare one come back
 * unchanged, as does input without markup.
 */
#include "vexal/transport/ws_stanza_namespace.h"

#include <gtest/gtest.h>

namespace vexal {
namespace {

struct NamespaceCase {
    const char *outgoing;
    const char *written;
};

class WsStanzaNamespaceTest : public ::testing::TestWithParam<NamespaceCase> {};

TEST_P(WsStanzaNamespaceTest, GivesTopLevelStanzasTheClientNamespace) {
    EXPECT_EQ(ensureWsStanzaNamespace(QString::fromUtf8(GetParam().outgoing)), QString::fromUtf8(GetParam().written));
}

// A missing xmlns is not enough to trigger the insertion: close has none and stays bare, while
// presence gains one. Just the outermost tag is rewritten, so the empty xmlns on the nested body
// survives.
INSTANTIATE_TEST_SUITE_P(
    Cases, WsStanzaNamespaceTest,
    ::testing::Values(
        NamespaceCase{"<presence/>", "<presence xmlns='jabber:client'/>"},
        NamespaceCase{"<presence>", "<presence xmlns='jabber:client'>"},
        NamespaceCase{"<message to='a@b'><body>x</body></message>",
                      "<message xmlns='jabber:client' to='a@b'><body>x</body></message>"},
        NamespaceCase{"<r xmlns='urn:xmpp:sm:3'/>", "<r xmlns='urn:xmpp:sm:3'/>"},
        NamespaceCase{"<iq xmlns = \"jabber:client\" id='1'/>", "<iq xmlns = \"jabber:client\" id='1'/>"},
        NamespaceCase{"<message xmlns='' to='a@b'/>", "<message xmlns='jabber:client' to='a@b'/>"},
        NamespaceCase{"<message xmlns=\"\"><body xmlns=''/></message>",
                      "<message xmlns='jabber:client'><body xmlns=''/></message>"},
        NamespaceCase{"<open xmlns='urn:ietf:params:xml:ns:xmpp-framing'/>",
                      "<open xmlns='urn:ietf:params:xml:ns:xmpp-framing'/>"},
        NamespaceCase{"<close/>", "<close/>"},
        NamespaceCase{"no markup", "no markup"},
        NamespaceCase{">", ">"},
        NamespaceCase{"", ""}));

} // namespace
} // namespace vexal
