#include "presentation/models/chat_view_model.h"

#include "domain/connection_status.h"
#include "domain/status_catalogue.h"
#include "presentation/models/roster_text.h"
#include "presentation/status_pictures.h"

#include <utility>

namespace ostrel {

namespace {

std::optional<QString> noneIfEmpty(const QString &text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QVariant valueOf(const std::optional<QString> &text) {
    return text ? QVariant(*text) : QVariant();
}

QVariantMap fieldsOf(const SetOwnPresence &event) {
    return {{QStringLiteral("standardId"), valueOf(event.standardId)},
            {QStringLiteral("xStatus"), valueOf(event.xStatus)},
            {QStringLiteral("birthday"), event.birthday},
            {QStringLiteral("xstatusId"), valueOf(event.xstatusId)},
            {QStringLiteral("xstatusDesc"), valueOf(event.xstatusDesc)}};
}

// The kind and fields of the events the views send, for the dispatched signal.
std::pair<QString, QVariantMap> describe(const ChatEvent &event) {
    if (const auto *presence = std::get_if<SetOwnPresence>(&event))
        return {QStringLiteral("SetOwnPresence"), fieldsOf(*presence)};
    if (const auto *select = std::get_if<SelectChat>(&event))
        return {QStringLiteral("SelectChat"), {{QStringLiteral("jid"), select->jid}}};
    if (const auto *create = std::get_if<CreateChat>(&event))
        return {QStringLiteral("CreateChat"), {{QStringLiteral("jid"), create->jid}}};
    return {QStringLiteral("ChatEvent"), {}};
}

} // namespace

ChatViewModel::ChatViewModel(Dispatch dispatch, CloseChat closeChat, QObject *parent)
    : QObject(parent), dispatch_(std::move(dispatch)), closeChat_(std::move(closeChat)) {}

void ChatViewModel::setState(const ChatState &state) {
    const ChatState before = std::exchange(state_, state);
    conversations_.setOwnJid(state_.ownJid);
    conversations_.setActiveJid(state_.activeChatJid);
    conversations_.setSessions(state_.sessions);

    if (before.ownJid != state_.ownJid)
        Q_EMIT ownChanged();
    if (before.activeChatJid != state_.activeChatJid || before.sessions != state_.sessions)
        Q_EMIT activeChatChanged();
    if (before.connectionStatus != state_.connectionStatus)
        Q_EMIT connectionStatusChanged();
    if (before.ownPresence != state_.ownPresence)
        Q_EMIT ownPresenceChanged();

    // Totals count every conversation, whatever the search shows.
    qint64 total = 0;
    int withUnread = 0;
    for (const ChatSession &session : state_.sessions) {
        total += qMax<qint64>(0, session.unreadCount);
        if (session.unreadCount > 0)
            ++withUnread;
    }
    if (total != totalUnread_ || withUnread != unreadConversations_) {
        totalUnread_ = total;
        unreadConversations_ = withUnread;
        Q_EMIT unreadChanged();
    }
}

void ChatViewModel::detach() {
    dispatch_ = nullptr;
    closeChat_ = nullptr;
}

QString ChatViewModel::ownName() const {
    return ostrel::ownName(state_);
}

QString ChatViewModel::activeChatTitle() const {
    return displayNameFor(state_, state_.activeChatJid);
}

QString ChatViewModel::connectionStatus() const {
    return toString(state_.connectionStatus);
}

void ChatViewModel::setSearchText(const QString &text) {
    if (text == searchText_)
        return;
    searchText_ = text;
    conversations_.setQuery(text);
    Q_EMIT searchTextChanged();
}

QString ChatViewModel::ownStatusTitle() const {
    const auto status = standardStatusById(ownPresence().standardId);
    return status ? status->title : standardStatuses().front().title;
}

QString ChatViewModel::ownStatusPicture() const {
    return standardIconById(ownPresence().standardId);
}

bool ChatViewModel::ownXStatusSet() const {
    const StoredPresence presence = ownPresence();
    return presence.xstatusId.has_value() || presence.birthday || !presence.xStatus.value_or(QString()).isEmpty();
}

QString ChatViewModel::ownXStatusPicture() const {
    const auto asset = xStatusAssetById(ownPresence().xstatusId);
    return asset ? xStatusPicture(*asset) : QString();
}

void ChatViewModel::selectChat(const QString &jid) {
    if (!jid.isEmpty())
        _dispatch(SelectChat{.jid = jid});
}

void ChatViewModel::closeChat() {
    if (closeChat_)
        closeChat_();
    Q_EMIT dispatched(QStringLiteral("CloseChat"), {});
}

void ChatViewModel::createChat(const QString &address) {
    const QString trimmed = address.trimmed();
    if (!trimmed.isEmpty())
        _dispatch(CreateChat{.jid = trimmed});
}

void ChatViewModel::setStandardStatus(const QString &standardId) {
    const StoredPresence stored = ownPresence();
    _dispatch(SetOwnPresence{.standardId = noneIfEmpty(standardId),
                             .xStatus = stored.xStatus,
                             .birthday = stored.birthday,
                             .xstatusId = stored.xstatusId,
                             .xstatusDesc = stored.xstatusDesc});
}

void ChatViewModel::commitXStatus(const QString &assetId, const QString &title, bool birthday,
                                  const QString &description) {
    _dispatch(SetOwnPresence{.standardId = ownPresence().standardId,
                             .xStatus = noneIfEmpty(title),
                             .birthday = birthday,
                             .xstatusId = noneIfEmpty(assetId),
                             .xstatusDesc = noneIfEmpty(description)});
}

void ChatViewModel::resetXStatus() {
    _dispatch(SetOwnPresence{.standardId = ownPresence().standardId});
}

void ChatViewModel::_dispatch(ChatEvent event) {
    const auto [kind, fields] = describe(event);
    if (dispatch_)
        dispatch_(std::move(event));
    Q_EMIT dispatched(kind, fields);
}

} // namespace ostrel
