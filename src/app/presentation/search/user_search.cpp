/*
 * Turns typed text into rows of matching users for QML. query() restarts a timer, whose timeout
 * calls search(); that awaits _ask(), which asks the chat model, and then stores the rows.
 * lastQuery_ is set before the wait and compared after it, to tell whether the answer is still
 * wanted. search() makes its state changes inside updating(), so that the derived showsNoMatches
 * gets its own signal.
 */
#include "presentation/search/user_search.h"

#include "data/local/chat_address.h"
#include "presentation/models/roster_text.h"

#include <QVariantMap>

namespace ostrel {

namespace {

QVariantMap rowOf(const UserSearchResult &result) {
    const QString label = displayLabel(result.name, result.jid);
    return {
        {QStringLiteral("jid"), result.jid},
        {QStringLiteral("label"), label},
        {QStringLiteral("initial"), initialOf(label)},
    };
}

} // namespace

UserSearch::UserSearch(QObject *parent) : QObject(parent) {
    debounce_.setSingleShot(true);
    debounce_.setInterval(kDebounceMilliseconds);
    debounce_.setTimerType(Qt::PreciseTimer);
    connect(&debounce_, &QTimer::timeout, this, [this] { search(pendingText_); });
}

void UserSearch::setChat(ChatViewModel *chat) {
    if (chat_ == chat)
        return;
    chat_ = chat;
    Q_EMIT chatChanged();
}

bool UserSearch::showsNoMatches() const {
    return !searching_ && results_.isEmpty() && lastQuery_.size() > 1;
}

void UserSearch::query(const QString &text) {
    pendingText_ = text;
    // Starting a running timer restarts it, so a burst of keystrokes leads to one search, with the
    // last text.
    debounce_.start();
}

template <typename Change> void UserSearch::updating(Change change) {
    // showsNoMatches depends on three fields, so it is compared once before and once after the
    // whole change. Steps in between raise no signal for it.
    const bool noMatchesBefore = showsNoMatches();
    change();
    if (showsNoMatches() != noMatchesBefore)
        Q_EMIT showsNoMatchesChanged();
}

QCoro::Task<> UserSearch::search(QString text) {
    text = text.trimmed();
    const bool searchable = text.size() > 1;
    if (!searchable) {
        // Too short to ask the directory: the last query stays as it was.
        updating([this] {
            setResults({});
            setSearching(false);
        });
        co_return;
    }
    updating([&] {
        // Asking the same text again leaves the searching state alone; only a new text turns it
        // on.
        if (text != lastQuery_)
            setSearching(true);
        lastQuery_ = text;
    });

    // This object can be destroyed during the wait. The guard and `text`, a by-value parameter,
    // live in the coroutine and can still be read afterwards.
    QPointer<UserSearch> self(this);
    auto asking = _ask(text);
    const QList<UserSearchResult> found = co_await std::move(asking);
    // Gone with its dialog, or overtaken by a newer query.
    if (!self || text != lastQuery_)
        co_return;
    updating([&] {
        setResults(found);
        setSearching(false);
    });
}

QCoro::Task<QList<UserSearchResult>> UserSearch::_ask(QString query) {
    QPointer<ChatViewModel> chat = chat_;
    if (!chat)
        co_return {};
    QList<UserSearchResult> found;
    try {
        auto searching = chat->searchUsers(std::move(query));
        found = co_await std::move(searching);
    } catch (...) {
        // A failed search reads as finding no one: `found` stays empty.
    }
    co_return found;
}

void UserSearch::setSearching(bool searching) {
    if (searching_ == searching)
        return;
    searching_ = searching;
    Q_EMIT searchingChanged();
}

void UserSearch::setResults(const QList<UserSearchResult> &found) {
    // Empty replaced by empty raises no signal; anything else rebuilds the rows and signals, even
    // for equal matches.
    if (found.isEmpty() && results_.isEmpty())
        return;
    results_.clear();
    for (const auto &result : found)
        results_.append(rowOf(result));
    Q_EMIT resultsChanged();
}

} // namespace ostrel
