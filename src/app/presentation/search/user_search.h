#pragma once

#include "presentation/models/chat_view_model.h"
#include "presentation/models/user_search_result.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantList>

namespace ostrel {

// The user-directory search behind the new-chat dialog: each change of the
// typed text restarts a short pause, after which the text is searched. Only
// the answer to the latest query is shown; one of an older one, or one that
// arrives after this object is gone, is dropped.
class UserSearch : public QObject {
    Q_OBJECT
    Q_PROPERTY(ostrel::ChatViewModel *chat READ chat WRITE setChat NOTIFY chatChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    // One map a match: jid, label (the display label) and initial.
    Q_PROPERTY(QVariantList results READ results NOTIFY resultsChanged)
    // "No matching users" is due: nothing found for a query that was searched.
    Q_PROPERTY(bool showsNoMatches READ showsNoMatches NOTIFY showsNoMatchesChanged)

public:
    static constexpr int kDebounceMilliseconds = 250;

    explicit UserSearch(QObject *parent = nullptr);

    ChatViewModel *chat() const { return chat_; }
    void setChat(ChatViewModel *chat);
    bool searching() const { return searching_; }
    QVariantList results() const { return results_; }
    bool showsNoMatches() const;
    QString lastQuery() const { return lastQuery_; }

    // The field's text changed: searches it once typing pauses.
    Q_INVOKABLE void query(const QString &text);
    // Searches `text` now.
    QCoro::Task<> search(QString text);

Q_SIGNALS:
    void chatChanged();
    void searchingChanged();
    void resultsChanged();
    void showsNoMatchesChanged();

private:
    QCoro::Task<QList<UserSearchResult>> _ask(QString query);
    void setSearching(bool searching);
    void setResults(const QList<UserSearchResult> &found);
    // Runs `change` and tells whether showsNoMatches moved with it.
    template <typename Change> void updating(Change change);

    QPointer<ChatViewModel> chat_;
    QTimer debounce_;
    QString pendingText_;
    QString lastQuery_;
    bool searching_ = false;
    QVariantList results_;
};

} // namespace ostrel
