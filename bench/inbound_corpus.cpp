/*
 * Builds a reproducible stream of XMPP stanzas in memory for the inbound benchmarks and keeps it
 * for the life of the process. The first call to inboundCorpus() runs generate(), which asks a
 * Generator for a weighted kind and then for the text of one stanza of that kind, until the frame
 * list is full. It then joins consecutive frames into pieces of random length, so the same bytes
 * exist both stanza by stanza and in larger chunks. The random choices come from one engine in a
 * fixed sequence, so the order of calls is part of the result: an added, removed or moved draw
 * changes what follows it.
 */
#include "inbound_corpus.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>

namespace bench {
namespace {

// A different seed gives different stanzas and a different byte total, so figures measured before
// and after such a change do not describe the same input.
constexpr std::uint64_t kSeed = 0x0572'e1c0'2026'0001;
constexpr std::size_t kFrameCount = 120'000;
// Upper bound for one piece; generate() draws a length from 1 to this number, about 4.5 frames on
// average.
constexpr std::size_t kMaxFramesPerPiece = 8;
constexpr std::size_t kContactCount = 240;

// Share of each kind in percent, in StanzaKind order: a client that has just
// caught up on its archive and carries on a few conversations.
constexpr std::array<unsigned, kStanzaKindCount> kKindPercent = {24, 12, 16, 6, 4, 18, 15, 5};
// nextKind() counts a roll from 0 to 99 down through these shares, so they must add up to exactly
// 100. The check does not notice a forgotten entry: the array fills it with 0, and that kind would
// simply not be drawn.
static_assert([] {
    unsigned total = 0;
    for (const unsigned percent : kKindPercent)
        total += percent;
    return total == 100;
}());

// The three addresses set the direction of a stanza. Stanzas are delivered to kThisDevice, while
// kOtherDevice takes part in the conversations wrapped inside carbons and archive results.
constexpr std::string_view kAccount = "me@ostrel.chat";
constexpr std::string_view kThisDevice = "me@ostrel.chat/ostrel.desktop-7f3a";
constexpr std::string_view kOtherDevice = "me@ostrel.chat/ostrel.phone-19c2";

// Written on each opening tag by open(). Inside a forwarded element it is essential: without it
// the inner message would inherit the forwarding namespace and no longer be a client message.
constexpr std::string_view kClientNs = R"( xmlns="jabber:client")";

// Text is stored escaped, as it travels; a few words need escaping.
constexpr std::array<std::string_view, 48> kLatinWords = {
    "hey",     "are",       "you",     "coming",  "tonight", "the",      "build",     "is",
    "green",   "again",     "let's",   "meet",    "at",      "noon",     "thanks",    "sounds",
    "good",    "I'll",      "send",    "photos",  "later",   "ok",       "see",       "tomorrow",
    "did",     "read",      "my",      "message", "meeting", "moved",    "to",        "3pm",
    "coffee?", "sure",      "on",      "way",     "release", "notes",    "look",      "fine",
    "Tom",     "&amp;",     "Jerry",   "&lt;3",   "\xF0\x9F\x91\x8D", "deadline", "Friday", "lol",
};

// Must have as many entries as kLatinWords: body() chooses between the two tables with a
// conditional expression, which needs both to be of the same array type.
constexpr std::array<std::string_view, 48> kCyrillicWords = {
    "привет",     "как",       "дела",      "всё",         "хорошо",    "спасибо",   "завтра",   "встречаемся",
    "в",          "офисе",     "отправлю",  "фото",        "позже",     "да",        "нет",      "конечно",
    "созвонимся", "вечером",   "посмотри",  "документ",    "пожалуйста", "отлично",  "буду",     "через",
    "десять",     "минут",     "сборка",    "снова",       "зелёная",   "перенесли", "встречу",  "на",
    "пятницу",    "ок",        "давай",     "обсудим",     "релиз",     "Москва",    "&amp;",    "ёлка",
    "чай?",       "\xF0\x9F\x98\x82", "договорились", "пришли", "ссылку", "уже",    "еду",      "скоро",
};

constexpr std::array<std::string_view, 20> kFirstNames = {
    "alice", "bob",  "carol",  "dave",   "erin",  "frank",  "grace",  "heidi", "ivan",   "judy",
    "oleg",  "olga", "sergey", "natasha", "pavel", "dmitry", "marina", "anna",  "nikita", "ksenia",
};

// The repeated entry is a weight: three of five slots put about 60% of the contacts on the same
// domain as the account.
constexpr std::array<std::string_view, 5> kDomains = {"ostrel.chat", "ostrel.chat", "ostrel.chat", "example.org",
                                                      "jabber.ru"};

constexpr std::array<std::string_view, 6> kResources = {
    "ostrel.desktop-2b7c", "ostrel.phone-a01f", "Conversations.x1Yz", "gajim.K3PQ9D", "laptop", "Psi+",
};

constexpr std::array<std::string_view, 4> kCapsNodes = {"https://ostrel.chat", "http://conversations.im",
                                                        "https://gajim.org", "https://psi-plus.com"};

constexpr std::array<std::string_view, 6> kCapsVersions = {
    "K7ZrH3Qk1yQ1bGsU9m0xg1QnJ3E=", "QgayPKawpkPSDYmwT/WM94uAlu0=", "q07IKJEyjvHSyhy//CH0CxmKi8w=",
    "SLr01tBkWzm3NYPw+2Hcc6ON2ck=", "0Tb2PqJ4FvZi1Am5H3zS2mdHwDU=", "bI2gRMvg8/6FUp6ebj2dQn6c5OY=",
};

constexpr std::array<std::string_view, 8> kStatuses = {
    "At work", "На встрече", "Busy, text me", "В отпуске до понедельника", "\xF0\x9F\x8E\xA7 focus",
    "Working from home", "Скоро буду", "Away &amp; offline soon",
};

constexpr std::array<std::string_view, 4> kShows = {"away", "dnd", "xa", "chat"};

constexpr std::array<std::string_view, 10> kFeatures = {
    "http://jabber.org/protocol/caps",       "http://jabber.org/protocol/disco#info",
    "http://jabber.org/protocol/chatstates", "urn:xmpp:receipts",
    "urn:xmpp:chat-markers:0",               "urn:xmpp:carbons:2",
    "urn:xmpp:mam:2",                        "urn:xmpp:sid:0",
    "urn:xmpp:ping",                         "jabber:iq:version",
};

// Has at least one resource, which contactDevice() relies on, since drawing from an empty list
// would divide by zero. Resources are drawn with repetition, so an address may be listed twice and
// is then chosen more often.
struct Contact {
    std::string bare;
    std::vector<std::string> resources; // full addresses
};

// Draws every value from one seeded engine; mt19937_64 yields the same numbers
// everywhere, and taking residues keeps the draws the same on every standard
// library.
class Generator {
public:
    // The contacts are drawn before any stanza, so changing their number or their tables also
    // shifts the stanzas. Names repeat every 20 contacts, but the number keeps the addresses
    // distinct: contact 0 is alice.100 and contact 20 is alice.120.
    Generator() : random_(kSeed) {
        contacts_.reserve(kContactCount);
        for (std::size_t i = 0; i < kContactCount; ++i) {
            Contact contact;
            contact.bare = std::string(kFirstNames[i % kFirstNames.size()]) + '.' + std::to_string(100 + i) + '@' +
                           std::string(pick(kDomains));
            const std::size_t resourceCount = 1 + below(3);
            for (std::size_t r = 0; r < resourceCount; ++r)
                contact.resources.push_back(contact.bare + '/' + std::string(pick(kResources)));
            contacts_.push_back(std::move(contact));
        }
    }

    // Takes one draw and subtracts the shares in turn until the rest fits. A roll of 40 becomes 16
    // after the first share of 24 and 4 after the second of 12; 4 is below 16, so the third kind
    // is chosen.
    StanzaKind nextKind() {
        unsigned roll = unsigned(below(100));
        for (std::size_t kind = 0; kind < kStanzaKindCount; ++kind) {
            if (roll < kKindPercent[kind])
                return StanzaKind(kind);
            roll -= kKindPercent[kind];
        }
        // Not reached while the shares add up to 100, but the function needs a value on this path.
        return StanzaKind::ChatMessage;
    }

    // Returns 0 to bound - 1; bound must not be 0. The residue slightly favours small values,
    // which is negligible for a 64-bit draw and bounds of a few thousand at most.
    std::size_t below(std::size_t bound) { return std::size_t(random_() % bound); }
    // Consumes one draw whatever the outcome, so changing a percentage moves the later draws only
    // through the branches it opens or closes.
    bool chance(unsigned percent) { return below(100) < percent; }

    // Returns one complete top-level stanza. The writers append to the same string, and how many
    // draws they take depends on the kind and on their optional parts.
    std::string frame(StanzaKind kind) {
        std::string out;
        switch (kind) {
        case StanzaKind::ChatMessage:
            chatMessage(out);
            break;
        case StanzaKind::Receipt:
            receipt(out);
            break;
        case StanzaKind::ChatState:
            chatState(out);
            break;
        case StanzaKind::CarbonReceived:
            carbon(out, true);
            break;
        case StanzaKind::CarbonSent:
            carbon(out, false);
            break;
        case StanzaKind::ArchiveResult:
            archiveResult(out);
            break;
        case StanzaKind::Presence:
            presence(out);
            break;
        case StanzaKind::IqResult:
            iqResult(out);
            break;
        }
        return out;
    }

private:
    template <typename Array>
    std::string_view pick(const Array &values) {
        // The result is a view into the given table or list, so that container must outlive it and
        // stay unchanged. This holds for the constant tables and for the contacts, which are not
        // modified after construction.
        return values[below(values.size())];
    }

    const Contact &contact() { return contacts_[below(contacts_.size())]; }
    std::string_view contactDevice(const Contact &contact) { return pick(contact.resources); }

    std::string hex(std::size_t length) {
        static constexpr char kHex[] = "0123456789abcdef";
        std::string out(length, '0');
        for (char &ch : out)
            ch = kHex[below(16)];
        return out;
    }

    // Each draw is its own statement: C++ leaves the order of operands open.
    std::string uuid() {
        // Builds the 8-4-4-4-12 layout of a random UUID: the fixed 4 marks the version, and the
        // digit taken from "89ab" marks the variant.
        std::string out = hex(8);
        out += '-';
        out += hex(4);
        out += "-4";
        out += hex(3);
        out += '-';
        out += "89ab"[below(4)];
        out += hex(3);
        out += '-';
        out += hex(12);
        return out;
    }

    // Clients differ: some send UUIDs, some short random ids.
    std::string messageId() { return chance(60) ? uuid() : hex(12); }

    std::string stamp() {
        // Days run from 1 to 14, so the date is valid without a calendar check. Stamps are
        // independent draws and do not rise from one stanza to the next.
        const std::size_t day = 1 + below(14);
        const std::size_t hour = below(24);
        const std::size_t minute = below(60);
        const std::size_t second = below(60);
        const std::size_t millisecond = below(1000);
        // The text takes 24 characters and a terminating zero, which fits in 32 bytes.
        char text[32];
        std::snprintf(text, sizeof text, "2026-12-%02zuT%02zu:%02zu:%02zu.%03zuZ", day, hour, minute, second,
                      millisecond);
        return text;
    }

    void body(std::string &out) {
        // One language for the whole body. Both operands are named arrays of one type, so the
        // reference binds to a table and nothing is copied.
        const auto &words = chance(50) ? kCyrillicWords : kLatinWords;
        // Mostly short texts with a tail of longer ones: 1 to 6 words, and in 30% of cases up to
        // 19 more, so 25 at most.
        std::size_t count = 1 + below(6);
        if (chance(30))
            count += below(20);
        out += "<body>";
        for (std::size_t i = 0; i < count; ++i) {
            if (i)
                out += ' ';
            out += pick(words);
        }
        out += "</body>";
    }

    // Leaves the tag unclosed so that attribute() can follow; the caller must then write ">" or
    // "/>". An empty address means the attribute is left out, not written empty.
    static void open(std::string &out, std::string_view name, std::string_view from, std::string_view to) {
        out += '<';
        out += name;
        out += kClientNs;
        if (!from.empty()) {
            out += R"( from=")";
            out += from;
            out += '"';
        }
        if (!to.empty()) {
            out += R"( to=")";
            out += to;
            out += '"';
        }
    }

    // At most one argument may draw from the engine.
    template <typename... Parts>
    static void append(std::string &out, const Parts &...parts) {
        ((out += parts), ...);
    }

    // Copies the value without escaping it, so callers must pass text that can stand between
    // double quotes as it is.
    static void attribute(std::string &out, std::string_view name, std::string_view value) {
        out += ' ';
        out += name;
        out += R"(=")";
        out += value;
        out += '"';
    }

    void stanzaId(std::string &out) {
        append(out, R"(<stanza-id xmlns="urn:xmpp:sid:0" id=")", uuid(), R"(" by=")", kAccount, R"("/>)");
    }

    // A chat message with a body, as a client sends it.
    void sentChat(std::string &out, std::string_view from, std::string_view to) {
        // Leaves the message element open after its children. chatMessage() uses this to add
        // server-side elements before the end tag, while carbon() and archiveResult() close it
        // together with their wrappers.
        open(out, "message", from, to);
        attribute(out, "type", "chat");
        attribute(out, "id", messageId());
        if (chance(30))
            attribute(out, "xml:lang", chance(50) ? "ru" : "en");
        out += '>';
        body(out);
        if (chance(70))
            out += R"(<active xmlns="http://jabber.org/protocol/chatstates"/>)";
        if (chance(80))
            out += R"(<request xmlns="urn:xmpp:receipts"/>)";
        if (chance(40))
            out += R"(<markable xmlns="urn:xmpp:chat-markers:0"/>)";
        if (chance(85))
            append(out, R"(<origin-id xmlns="urn:xmpp:sid:0" id=")", uuid(), R"("/>)");
    }

    void chatMessage(std::string &out) {
        sentChat(out, contactDevice(contact()), kThisDevice);
        stanzaId(out);
        if (chance(10)) {
            append(out, R"(<delay xmlns="urn:xmpp:delay" from="ostrel.chat" stamp=")", stamp(),
                   R"(">Offline Storage</delay>)");
        }
        out += "</message>";
    }

    void receipt(std::string &out) {
        open(out, "message", contactDevice(contact()), kThisDevice);
        attribute(out, "type", "chat");
        attribute(out, "id", messageId());
        // The confirmed id is a new draw, not the id of an earlier chat frame, so a reader cannot
        // match receipts to messages in this corpus.
        append(out, R"(><received xmlns="urn:xmpp:receipts" id=")", messageId(), R"("/>)");
        if (chance(50))
            out += R"(<store xmlns="urn:xmpp:hints"/>)";
        out += "</message>";
    }

    void chatState(std::string &out) {
        // Repetition sets the weights for pick(): 12 of 20 entries are composing (60%), 5 paused
        // (25%), 2 active (10%) and 1 gone (5%).
        static constexpr std::array<std::string_view, 20> kStates = {
            "composing", "composing", "composing", "composing", "composing", "composing", "composing",
            "composing", "composing", "composing", "composing", "composing", "paused",    "paused",
            "paused",    "paused",    "paused",    "active",    "active",    "gone",
        };
        open(out, "message", contactDevice(contact()), kThisDevice);
        attribute(out, "type", "chat");
        if (chance(60))
            attribute(out, "id", messageId());
        out += "><";
        out += pick(kStates);
        out += R"( xmlns="http://jabber.org/protocol/chatstates"/><no-store xmlns="urn:xmpp:hints"/></message>)";
    }

    // A copy of a conversation this account had on another device.
    void carbon(std::string &out, bool received) {
        // Held by reference because both the device and the bare address must belong to the same
        // contact. A received copy comes from one of the contact's devices; a sent copy goes to
        // the bare address.
        const Contact &peer = contact();
        open(out, "message", kAccount, kThisDevice);
        attribute(out, "type", "chat");
        out += received ? R"(><received xmlns="urn:xmpp:carbons:2">)" : R"(><sent xmlns="urn:xmpp:carbons:2">)";
        out += R"(<forwarded xmlns="urn:xmpp:forward:0">)";
        if (received)
            sentChat(out, contactDevice(peer), kOtherDevice);
        else
            sentChat(out, kOtherDevice, peer.bare);
        out += "</message></forwarded>";
        out += received ? "</received>" : "</sent>";
        out += "</message>";
    }

    void archiveResult(std::string &out) {
        const Contact &peer = contact();
        open(out, "message", "", kThisDevice);
        // Both ids are drawn into variables first, because as two arguments of one append() call
        // they could be drawn in either order, depending on the compiler.
        const std::string queryId = hex(6);
        const std::string archiveId = uuid();
        append(out, R"(><result xmlns="urn:xmpp:mam:2" queryid="sync-)", queryId, R"(" id=")", archiveId, R"(">)");
        append(out, R"(<forwarded xmlns="urn:xmpp:forward:0"><delay xmlns="urn:xmpp:delay" stamp=")", stamp(),
               R"("/>)");
        if (chance(55))
            sentChat(out, contactDevice(peer), kOtherDevice);
        else
            sentChat(out, kOtherDevice, peer.bare);
        out += "</message></forwarded></result></message>";
    }

    void presence(std::string &out) {
        const Contact &peer = contact();
        open(out, "presence", contactDevice(peer), kThisDevice);
        // One in five is unavailable and ends here, without priority or capabilities; 30% of those
        // carry a status and the others are a single self-closed tag.
        if (chance(20)) {
            attribute(out, "type", "unavailable");
            if (chance(30)) {
                out += "><status>";
                out += pick(kStatuses);
                out += "</status></presence>";
            } else {
                out += "/>";
            }
            return;
        }
        out += '>';
        if (chance(45)) {
            out += "<show>";
            out += pick(kShows);
            out += "</show>";
        }
        if (chance(40)) {
            out += "<status>";
            out += pick(kStatuses);
            out += "</status>";
        }
        if (chance(70))
            append(out, "<priority>", std::to_string(below(51)), "</priority>");
        if (chance(95)) {
            out += R"(<c xmlns="http://jabber.org/protocol/caps" hash="sha-1" node=")";
            out += pick(kCapsNodes);
            out += R"(" ver=")";
            out += pick(kCapsVersions);
            out += R"("/>)";
        }
        if (chance(50))
            append(out, R"(<standard xmlns="ostrel:standard" id=")", std::to_string(1 + below(12)), R"("/>)");
        if (chance(10))
            append(out, R"(<idle xmlns="urn:xmpp:idle:1" since=")", stamp(), R"("/>)");
        if (chance(30)) {
            append(out, R"(<delay xmlns="urn:xmpp:delay" from=")", peer.bare, R"(" stamp=")", stamp(), R"("/>)");
        }
        out += "</presence>";
    }

    void iqResult(std::string &out) {
        // One draw splits the results: 0 to 4 gives the short form (50%), 5 to 7 the archive page
        // end (30%), and 8 or 9 the long feature list (20%).
        const std::size_t variant = below(10);
        if (variant < 5) { // a ping or a plain acknowledgement
            open(out, "iq", kAccount, kThisDevice);
            attribute(out, "type", "result");
            attribute(out, "id", messageId());
            out += "/>";
            return;
        }
        if (variant < 8) { // the end of an archive page
            open(out, "iq", "", kThisDevice);
            attribute(out, "type", "result");
            attribute(out, "id", messageId());
            out += chance(70) ? R"(><fin xmlns="urn:xmpp:mam:2">)" : R"(><fin xmlns="urn:xmpp:mam:2" complete="true">)";
            // Named variables fix the order of the three draws. The ids and the count are
            // unrelated to the archive results elsewhere in the corpus.
            const std::string first = uuid();
            const std::string last = uuid();
            const std::string count = std::to_string(below(5000));
            append(out, R"(<set xmlns="http://jabber.org/protocol/rsm"><first index="0">)", first, "</first><last>",
                   last, "</last><count>", count, "</count></set></fin></iq>");
            return;
        }
        // What a contact's client can do.
        open(out, "iq", contactDevice(contact()), kThisDevice);
        attribute(out, "type", "result");
        attribute(out, "id", messageId());
        out += R"(><query xmlns="http://jabber.org/protocol/disco#info" node=")";
        out += pick(kCapsNodes);
        out += '#';
        // Taken from the table, not computed from the features listed below, so it does not serve
        // as a checksum of this reply.
        out += pick(kCapsVersions);
        out += R"("><identity category="client" type=")";
        out += chance(50) ? "pc" : "phone";
        out += R"(" name="Ostrel"/>)";
        for (const std::string_view feature : kFeatures) {
            out += R"(<feature var=")";
            out += feature;
            out += R"("/>)";
        }
        out += "</query></iq>";
    }

    // Declared before the contacts and seeded first; the constructor body then draws from it to
    // fill them.
    std::mt19937_64 random_;
    std::vector<Contact> contacts_;
};

InboundCorpus generate() {
    Generator generator;
    InboundCorpus corpus;
    corpus.frames.reserve(kFrameCount);
    for (std::size_t i = 0; i < kFrameCount; ++i) {
        // The kind must be drawn before the text, since both use the same engine, and it is
        // counted here for the shares shown by summary().
        const StanzaKind kind = generator.nextKind();
        ++corpus.kindCounts[std::size_t(kind)];
        corpus.frames.push_back(generator.frame(kind));
        corpus.bytes += corpus.frames.back().size();
    }
    // Cuts are drawn after the last frame is finished, so another piece limit changes the grouping
    // but not the stanzas. Each piece takes at least one frame, which guarantees progress, and
    // ends on a stanza boundary. The minimum trims the last one: at frame 119,998 a draw of 5
    // would end at 120,004, so the piece stops at 120,000 with two frames.
    for (std::size_t next = 0; next < corpus.frames.size();) {
        const std::size_t end = std::min(corpus.frames.size(), next + 1 + generator.below(kMaxFramesPerPiece));
        std::string piece;
        for (; next < end; ++next)
            piece += corpus.frames[next];
        corpus.pieces.push_back(std::move(piece));
    }
    return corpus;
}

} // namespace

std::string_view stanzaKindName(StanzaKind kind) {
    // Indexed by the numeric value of the kind, so the order must follow the enumeration, as in
    // kKindPercent.
    static constexpr std::array<std::string_view, kStanzaKindCount> kNames = {
        "chat", "receipt", "chat-state", "carbon-received", "carbon-sent", "mam-result", "presence", "iq-result",
    };
    return kNames[std::size_t(kind)];
}

std::string InboundCorpus::summary() const {
    char head[128];
    std::snprintf(head, sizeof head, "%zu frames in %zu pieces, %.1f MB, avg %zu B/frame;", frames.size(),
                  pieces.size(), double(bytes) / 1e6, frames.empty() ? 0 : bytes / frames.size());
    std::string out = head;
    for (std::size_t kind = 0; kind < kStanzaKindCount; ++kind) {
        char share[64];
        // The name is copied into a string because %s needs a terminating zero, which a view does
        // not promise; the temporary lives until the call returns.
        std::snprintf(share, sizeof share, " %s %.1f%%", std::string(stanzaKindName(StanzaKind(kind))).c_str(),
                      100.0 * double(kindCounts[kind]) / double(frames.size()));
        out += share;
    }
    return out;
}

const InboundCorpus &inboundCorpus() {
    // Built on the first call, and concurrent first callers wait for it. That call bears the full
    // cost of generation, so making it inside a timed section would add this cost to the
    // measurement. Later calls return the same object.
    static const InboundCorpus corpus = generate();
    return corpus;
}

} // namespace bench
