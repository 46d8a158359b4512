/*
 * Builds made-up conversations around one clock value, then plays the controller by changing that
 * state as events arrive. The constructor fills state_ with the sessions and messages_ with the
 * histories, and writes the attachments to a temporary folder. Selecting or creating a chat copies
 * its history from messages_ into the state; later changes are made to that open copy, and
 * _storeActive writes it back. Message lists run newest first, which sending and the tile previews
 * depend on.
 */
#include "presentation/models/sample_chat.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {

// Fields without a parameter, such as lastMessageFromMe and the X-status, keep their defaults; the
// constructor sets them afterwards on the rows that need them.
ChatSession session(QString jid, std::optional<QString> name, qint64 at, std::optional<QString> last, qint64 unread,
                    bool online, std::optional<QString> standardId = std::nullopt) {
    ChatSession result;
    result.remoteJid = std::move(jid);
    result.displayName = std::move(name);
    result.lastActivityAt = at;
    result.lastMessage = std::move(last);
    result.unreadCount = unread;
    result.isOnline = online;
    result.standardId = std::move(standardId);
    return result;
}

// The stanza id is derived from the local id, so "b4" gets "stanza-b4", the value the sample reply
// points to. The direction decides which end is the own address; in the chat with oneself both
// ends are the same.
ChatMessage message(const QString &chat, const QString &localId, qint64 at, bool outgoing, QString body) {
    ChatMessage result;
    result.localId = localId;
    result.stanzaId = QStringLiteral("stanza-") + localId;
    result.chatJid = chat;
    result.fromJid = outgoing ? QStringLiteral("alice@localhost") : chat;
    result.toJid = outgoing ? chat : QStringLiteral("alice@localhost");
    result.body = std::move(body);
    result.timestamp = at;
    result.isOutgoing = outgoing;
    result.isRead = true;
    // Outgoing messages start as displayed; callers overwrite this for failed or newly sent ones.
    result.deliveryStatus = outgoing ? ChatMessage::kDisplayed : 0;
    return result;
}

// A landscape picture for the image row.
QString writePicture(const QString &dir) {
    QImage picture(480, 320, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, 320);
    sky.setColorAt(0, QColor(0x2b, 0x5c, 0x9e));
    sky.setColorAt(1, QColor(0xf2, 0xa6, 0x5a));
    // A new QImage has uninitialised pixels, so the gradient has to cover the whole rectangle
    // before the rest is drawn.
    painter.fillRect(picture.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2e, 0x3a, 0x2f));
    // Starts and ends in the bottom corners, so the outline closes along the lower edge. Since y
    // grows downwards, the peaks are the points at 150 and 170.
    painter.drawPolygon(QPolygon({QPoint(0, 320), QPoint(140, 150), QPoint(260, 260), QPoint(360, 170), QPoint(480, 320)}));
    painter.setBrush(QColor(0xff, 0xe6, 0xa8));
    painter.drawEllipse(QPoint(360, 90), 34, 34);
    // Finishes the drawing and releases the image before it is saved.
    painter.end();
    const QString path = dir + QStringLiteral("/station.png");
    picture.save(path);
    return path;
}

// Two seconds of a soft tone as 16-bit mono WAV, for the voice row.
QString writeSound(const QString &dir) {
    const int rate = 8000;
    const int samples = rate * 2;
    QByteArray pcm;
    pcm.reserve(samples * 2);
    for (int i = 0; i < samples; ++i) {
        // Half a sine wave over the whole length: 0 at the first sample, 1 at sample 8000 and
        // almost 0 at the end, so the tone fades in and out without a click. The factor of 9000
        // keeps values well inside the 16-bit range.
        const double envelope = std::sin(M_PI * i / samples);
        const auto value = qint16(9000 * envelope * std::sin(2 * M_PI * 440 * i / rate));
        // Low byte first, as WAV stores its samples; the shift then yields the high byte.
        pcm.append(char(value & 0xff));
        pcm.append(char((value >> 8) & 0xff));
    }
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    // QDataStream writes big-endian by default, while the numbers in a RIFF header are
    // little-endian. The tags go through writeRawData because streaming a C string would add a
    // length and a terminator.
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The size of all that follows this field: 4 bytes for "WAVE", 24 for the format chunk, 8 for
    // the data chunk's header, then the samples. With 16000 samples of 2 bytes that is 36 + 32000
    // = 32036.
    out << quint32(36 + pcm.size());
    out.writeRawData("WAVEfmt ", 8);
    // The format chunk: 16 bytes long, PCM, one channel, 8000 samples and 16000 bytes per second,
    // 2 bytes per sample frame, 16 bits per sample.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(pcm.size());
    out.writeRawData(pcm.constData(), int(pcm.size()));
    const QString path = dir + QStringLiteral("/voice_note.wav");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(wav);
    return path;
}

// A second of a small clip (raw YUV frames with a moving bar), for the video row.
QString writeClip(const QString &dir) {
    const int width = 160;
    const int height = 96;
    // The size in this header repeats width and height and must change with them, or a reader
    // would split the frames at the wrong places. At 25 frames a second, the 25 frames below last
    // one second.
    QByteArray clip("YUV4MPEG2 W160 H96 F25:1 Ip A1:1 C420jpeg\n");
    for (int frame = 0; frame < 25; ++frame) {
        clip.append("FRAME\n");
        QByteArray luma(width * height, char(60));
        for (int y = 0; y < height; ++y)
            for (int x = frame * 5; x < frame * 5 + 24 && x < width; ++x)
                luma[y * width + x] = char(200);
        clip.append(luma);
        // The two colour planes of 4:2:0 video hold a quarter of the luma size each, together 7680
        // bytes for 15360 of luma. The value 128 is neutral, so the clip is grey.
        clip.append(QByteArray(width * height / 2, char(128)));
    }
    const QString path = dir + QStringLiteral("/platform.y4m");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(clip);
    return path;
}

// Holds just a PDF header, a comment and the end marker: enough for a file row, but with no page
// to display.
QString writeDocument(const QString &dir) {
    const QString path = dir + QStringLiteral("/tickets.pdf");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("%PDF-1.4\n% tickets\n%%EOF\n");
    return path;
}

} // namespace

// All times count back from `now`, so the same value gives the same conversations and times on
// each run.
SampleChat::SampleChat(qint64 now) : now_(now), media_(std::make_unique<QTemporaryDir>()) {
    const qint64 minute = 60 * 1000;
    const qint64 day = 24 * 60 * minute;
    state_.ownJid = QStringLiteral("alice@localhost");
    state_.sessions = {
        session(QStringLiteral("alice@localhost"), std::nullopt, now - 2 * minute, QStringLiteral("Buy film for the trip"),
                0, true),
        session(QStringLiteral("bob@localhost"), QStringLiteral("Bob"), now - 5 * minute,
                QStringLiteral("See you at the station at nine"), 2, true, QStringLiteral("away")),
        session(QStringLiteral("carol@localhost"), QStringLiteral("Carol Peterson"), now - 48 * minute,
                QStringLiteral("The photos are up"), 0, true, QStringLiteral("work")),
        session(QStringLiteral("dmitry@localhost"), QStringLiteral("Дмитрий"), now - 3 * 60 * minute,
                QStringLiteral("Созвонимся завтра?"), 5, false),
        session(QStringLiteral("erin@localhost"), std::nullopt, now - 26 * 60 * minute, std::nullopt, 0, true,
                QStringLiteral("dnd")),
    };
    // Positions in the list above: 0 is the chat with oneself, 2 is Carol. Reordering the sessions
    // would move these settings to other rows.
    state_.sessions[0].lastMessageFromMe = true;
    state_.sessions[2].lastMessageFromMe = true;
    // Carol shows an X-status beside her name.
    state_.sessions[2].xstatusId = QStringLiteral("status_020");
    state_.sessions[2].statusText = QStringLiteral("At the darkroom");
    state_.ownPresence = StoredPresence{};
    state_.connectionStatus = ConnectionStatus::connected;

    const QString bob = QStringLiteral("bob@localhost");
    // Without a usable temporary folder the writers are skipped. The attachment rows then still
    // exist but have empty URLs, and localFiles_ holds empty strings.
    const QString dir = media_->isValid() ? media_->path() : QString();
    const QString picture = dir.isEmpty() ? QString() : writePicture(dir);
    const QString sound = dir.isEmpty() ? QString() : writeSound(dir);
    const QString clip = dir.isEmpty() ? QString() : writeClip(dir);
    const QString document = dir.isEmpty() ? QString() : writeDocument(dir);
    // Everything is local: the sample never reaches for the network.
    localFiles_ = {picture, sound, clip, document};
    QList<ChatMessage> chat; // oldest first, reversed below
    chat << message(bob, QStringLiteral("b1"), now - day - 90 * minute, false,
                    QStringLiteral("Morning! Are we still on for the trip?"));
    chat << message(bob, QStringLiteral("b2"), now - day - 88 * minute, true,
                    QStringLiteral("Yes :smile: I booked the tickets, details at https://trains.example/trip"));
    ChatMessage photo = message(bob, QStringLiteral("b3"), now - day - 80 * minute, false, QString());
    photo.attachmentUrl = picture;
    photo.attachmentMime = QStringLiteral("image/png");
    chat << photo;
    ChatMessage edited = message(bob, QStringLiteral("b4"), now - 40 * minute, true,
                                 QStringLiteral("The train leaves at 9:40, not 9:10"));
    edited.isEdited = true;
    chat << edited;
    ChatMessage reply = message(bob, QStringLiteral("b5"), now - 38 * minute, false,
                                QStringLiteral("Perfect, that gives us time for coffee"));
    // The reply names its target by both ids, and they have to match those that message() gave to
    // "b4".
    reply.replyToLocalId = QStringLiteral("b4");
    reply.replyToStanzaId = QStringLiteral("stanza-b4");
    chat << reply;
    ChatMessage voice = message(bob, QStringLiteral("b6"), now - 30 * minute, true, QString());
    voice.attachmentUrl = sound;
    voice.attachmentMime = QStringLiteral("audio/wav");
    chat << voice;
    ChatMessage failed = message(bob, QStringLiteral("b7"), now - 20 * minute, true,
                                 QStringLiteral("Bringing the big camera"));
    // Replaces the displayed state from message(), which gives the conversation one row that
    // RetryMessage can act on.
    failed.deliveryStatus = ChatMessage::kFailed;
    chat << failed;
    ChatMessage file = message(bob, QStringLiteral("b8"), now - 12 * minute, false, QString());
    file.attachmentUrl = document;
    file.attachmentMime = QStringLiteral("application/pdf");
    chat << file;
    ChatMessage video = message(bob, QStringLiteral("b9"), now - 10 * minute, false, QString());
    video.attachmentUrl = clip;
    video.attachmentMime = QStringLiteral("video/x-yuv4mpeg");
    chat << video;
    chat << message(bob, QStringLiteral("b10"), now - 6 * minute, false, QStringLiteral("Don't forget the film :wink:"));
    chat << message(bob, QStringLiteral("b11"), now - 5 * minute, false,
                    QStringLiteral("See you at the station at nine"));
    // While the list is still oldest first, last() is the newest message. The two unread ones,
    // "b11" and "b10", match the unread count of 2 in Bob's session.
    chat.last().isRead = false;
    chat[chat.size() - 2].isRead = false;
    // From here on the newest message is first, as apply() prepends what is sent and _storeActive
    // takes the preview from the front.
    std::reverse(chat.begin(), chat.end());
    messages_.insert(bob, chat);
    messages_.insert(QStringLiteral("alice@localhost"),
                     {message(QStringLiteral("alice@localhost"), QStringLiteral("a1"), now - 2 * minute, true,
                              QStringLiteral("Buy film for the trip"))});
    // Ids made later start at "s100"; their prefix keeps them apart from the "a" and "b" rows
    // above.
    nextId_ = 100;
}

// Destroying media_ deletes the temporary folder, so attachment paths taken from this sample stop
// working once it is gone.
SampleChat::~SampleChat() = default;

// Changes the state it is given and leaves state_ alone; apply() commits the result. An address
// without a history opens with an empty list. A reply or edit begun in the previous chat is
// dropped.
void SampleChat::_select(ChatState &next, const QString &jid) const {
    next.activeChatJid = jid;
    next.activeMessages = messages_.value(jid);
    next.hasOlderMessages = false;
    next.replyingTo.reset();
    next.editingMessage.reset();
    next.unreadBannerCount = 0;
    for (ChatSession &listed : next.sessions) {
        if (listed.remoteJid == jid) {
            // The count has to be read before it is cleared. Opening Bob's chat for the first time
            // gives a banner of 2 and a tile of 0; selecting it again gives a banner of 0.
            next.unreadBannerCount = listed.unreadCount;
            listed.unreadCount = 0;
        }
    }
    ++next.messagesEpoch;
    ++next.rosterEpoch;
}

// Keeps the open conversation's messages and its tile's preview.
void SampleChat::_storeActive(ChatState &next) {
    if (!next.activeChatJid)
        return;
    // Writes to messages_ at once, whereas `next` reaches state_ only at the end of apply(). A
    // return added between the two would leave them out of step.
    messages_.insert(*next.activeChatJid, next.activeMessages);
    ++next.messagesEpoch;
    for (ChatSession &listed : next.sessions) {
        if (listed.remoteJid != *next.activeChatJid)
            continue;
        // The list is newest first, so the first message that is not retracted is the one to
        // preview. If none is left, the preview is cleared but the tile keeps its last activity
        // time.
        const auto newest = std::find_if(next.activeMessages.cbegin(), next.activeMessages.cend(),
                                         [](const ChatMessage &m) { return !m.isRetracted; });
        listed.lastMessage = newest == next.activeMessages.cend() ? std::nullopt : std::optional<QString>(newest->body);
        listed.lastMessageFromMe = newest != next.activeMessages.cend() && newest->isOutgoing;
        if (newest != next.activeMessages.cend())
            listed.lastActivityAt = newest->timestamp;
    }
}

ChatMessage SampleChat::_outgoing(const QString &chatJid) {
    // Moves the sample's own clock on by a second, so sent messages get rising, repeatable times
    // without reading the real one. The caller fills in the text or attachment.
    now_ += 1000;
    return message(chatJid, QStringLiteral("s%1").arg(nextId_++), now_, true, QString());
}

void SampleChat::apply(const ChatEvent &event) {
    // Works on a copy, so the early returns below leave state_ as it was.
    ChatState next = state_;
    const QString active = next.activeChatJid.value_or(QString());
    // Finds the row by local id, which an edit or a retry does not change. Without a match nothing
    // happens.
    const auto replace = [&next](const ChatMessage &changed) {
        for (ChatMessage &shown : next.activeMessages)
            if (shown.localId == changed.localId)
                shown = changed;
    };
    if (const auto *select = std::get_if<SelectChat>(&event)) {
        _select(next, select->jid);
    } else if (const auto *create = std::get_if<CreateChat>(&event)) {
        // An address already in the list is only selected, so creating a chat twice does not add a
        // second tile.
        const bool known = std::any_of(next.sessions.cbegin(), next.sessions.cend(),
                                       [&](const ChatSession &s) { return s.remoteJid == create->jid; });
        if (!known) {
            ChatSession added;
            added.remoteJid = create->jid;
            next.sessions.prepend(added);
        }
        _select(next, create->jid);
    } else if (const auto *presence = std::get_if<SetOwnPresence>(&event)) {
        next.ownPresence = StoredPresence{presence->standardId, presence->xStatus, presence->birthday,
                                          presence->xstatusId, presence->xstatusDesc};
    } else if (const auto *send = std::get_if<SendMessage>(&event)) {
        // Needs an open chat and some text other than spaces; checked before _outgoing, so a
        // refused message uses up neither an id nor a second of the clock.
        if (active.isEmpty() || send->text.trimmed().isEmpty())
            return;
        ChatMessage sent = _outgoing(active);
        sent.body = send->text.trimmed();
        sent.deliveryStatus = ChatMessage::kDelivered;
        sent.replyToLocalId = send->replyToLocalId;
        sent.replyToStanzaId = send->replyToStanzaId;
        next.activeMessages.prepend(sent);
        next.replyingTo.reset();
        _storeActive(next);
    } else if (const auto *edit = std::get_if<EditMessage>(&event)) {
        // The event brings only the new text. The message it belongs to comes from an earlier
        // StartEdit, so an edit without one is ignored.
        if (!next.editingMessage || edit->text.trimmed().isEmpty())
            return;
        ChatMessage changed = *next.editingMessage;
        changed.body = edit->text.trimmed();
        changed.isEdited = true;
        replace(changed);
        next.editingMessage.reset();
        _storeActive(next);
    } else if (std::holds_alternative<CancelReply>(event)) {
        next.replyingTo.reset();
        next.editingMessage.reset();
    } else if (const auto *reply = std::get_if<ReplyMessage>(&event)) {
        next.replyingTo = reply->message;
        // Replying and editing exclude each other: starting one ends the other.
        next.editingMessage.reset();
    } else if (const auto *start = std::get_if<StartEdit>(&event)) {
        next.editingMessage = start->message;
        next.replyingTo.reset();
    } else if (const auto *remove = std::get_if<DeleteMessage>(&event)) {
        // The row is removed rather than marked as retracted, and _storeActive then takes the
        // preview from the next message.
        next.activeMessages.removeIf([&](const ChatMessage &m) { return m.localId == remove->message.localId; });
        _storeActive(next);
    } else if (const auto *retry = std::get_if<RetryMessage>(&event)) {
        ChatMessage resent = retry->message;
        resent.deliveryStatus = ChatMessage::kDelivered;
        replace(resent);
        _storeActive(next);
    } else if (std::holds_alternative<DeleteConversation>(event)) {
        next.sessions.removeIf([&](const ChatSession &s) { return s.remoteJid == active; });
        // The stored history goes as well, so creating the same chat again opens it empty.
        messages_.remove(active);
        next = next.copyWith({.activeMessages = QList<ChatMessage>{}, .clearActive = true,
                              .clearReplyingTo = true, .clearEditing = true});
        ++next.rosterEpoch;
        ++next.messagesEpoch;
    } else if (const auto *media = std::get_if<SendMedia>(&event)) {
        if (active.isEmpty())
            return;
        ChatMessage sent = _outgoing(active);
        sent.attachmentUrl = media->localPath;
        sent.attachmentMime = media->mime;
        sent.deliveryStatus = ChatMessage::kDelivered;
        next.activeMessages.prepend(sent);
        _storeActive(next);
    } else if (const auto *voice = std::get_if<SendVoiceMessage>(&event)) {
        if (active.isEmpty())
            return;
        ChatMessage sent = _outgoing(active);
        sent.attachmentUrl = voice->path;
        sent.attachmentMime = QStringLiteral("audio/mp4");
        sent.deliveryStatus = ChatMessage::kDelivered;
        next.activeMessages.prepend(sent);
        _storeActive(next);
    }
    // The single place where an event takes effect. Events without a branch above leave the
    // state's content unchanged.
    state_ = next;
}

void SampleChat::closeChat() {
    // The history stays in messages_, where _storeActive has already put each change, so reopening
    // the chat shows it again.
    state_ = state_.copyWith({.activeMessages = QList<ChatMessage>{}, .clearActive = true, .clearReplyingTo = true,
                              .clearEditing = true});
    ++state_.messagesEpoch;
}

void SampleChat::setPeerTyping(const QString &jid, bool typing) {
    // Matches by address, whether or not that chat is open. "composing" is the value
    // rosterSubtitle turns into "typing".
    for (ChatSession &listed : state_.sessions)
        if (listed.remoteJid == jid)
            listed.chatState = typing ? std::optional<QString>(QStringLiteral("composing")) : std::nullopt;
    ++state_.rosterEpoch;
}

QList<UserSearchResult> SampleChat::searchUsers(const QString &query) const {
    // An empty query is contained in each address, so it returns the whole directory: the sessions
    // except the own one, then the strangers.
    const QString needle = query.trimmed().toLower();
    QList<UserSearchResult> everyone;
    for (const ChatSession &listed : state_.sessions)
        if (listed.remoteJid != state_.ownJid)
            everyone.append({listed.remoteJid, listed.displayName});
    everyone.append({QStringLiteral("frank@localhost"), QStringLiteral("Frank Miller")});
    everyone.append({QStringLiteral("grace@localhost"), QStringLiteral("Grace Hopper")});
    everyone.append({QStringLiteral("alex@localhost"), std::nullopt});
    QList<UserSearchResult> found;
    for (const UserSearchResult &candidate : everyone)
        if (candidate.jid.toLower().contains(needle) || candidate.name.value_or(QString()).toLower().contains(needle))
            found.append(candidate);
    return found;
}

} // namespace ostrel
