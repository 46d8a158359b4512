/*
 * Runs a user search as a chain of coroutines, each of which sends an IQ through the injected
 * sender and reads the parsed answer. A search goes straight to the remembered directory when
 * there is one; otherwise it tries the domain and, on a refusal, looks for a directory among the
 * services the domain lists. The steps are static and hold the shared state by value, so a running
 * search keeps the sender and the remembered address alive. A missing answer ends a step with an
 * empty result, not an exception.
 */
#include "data/network/directory_search.h"

#include "data/network/directory_search_answer.h"
#include "data/network/directory_search_request.h"
#include "data/network/xml_lookup.h"
#include "vexal/log/log.h"
#include "vexal/plugins/disco/disco_information.h"
#include "vexal/plugins/disco/disco_items.h"

#include <QUuid>

#include <vector>

namespace ostrel {

namespace request = directory_search_request;

namespace {

// A domain lists few components; a longer list is cut rather than asked item by item.
constexpr std::size_t kMaxItemsAsked = 32;

// The same id goes into the XML and to the sender, so callers keep it in a variable instead of
// calling this twice.
QString freshId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The pointer leads into `answer`, which the caller must keep while using it. Null covers no
// answer, an error answer and a result whose query has another namespace.
const vexal::XmlElement *resultQuery(const std::optional<vexal::XmlElement> &answer, const QString &xmlNamespace) {
    if (!answer || answer->attribute(u"type") != u"result")
        return nullptr;
    return findChild(*answer, u"query", xmlNamespace);
}

} // namespace

DirectorySearch::DirectorySearch(SendIq sendIq) : state_(std::make_shared<State>(State{std::move(sendIq), {}})) {}

QCoro::Task<QList<SearchResult>> DirectorySearch::search(QString domain, QString query) {
    // Held locally because `this` may be gone after the first co_await; nothing below may touch
    // state_.
    const std::shared_ptr<State> state = state_;
    if (state->directory) {
        // searchAt takes the address by value, so it can reset state->directory and still use its
        // own copy.
        auto searching = searchAt(state, *state->directory, query);
        co_return co_await std::move(searching);
    }
    const QString id = freshId();
    // Nothing is known yet of what the domain offers, so the empty list selects "nick" and
    // "email".
    auto asking = ask(state, request::classicSearch(id, domain, request::classicFieldsFor({}), query), id, domain);
    const auto answer = co_await std::move(asking);
    // Silence is not a refusal: the search ends here, and only an error answer leads on to
    // discovery.
    if (!answer)
        co_return {};
    if (!answer->refused) {
        // Users already found win over a form sent along with them.
        if (answer->form && answer->results.isEmpty()) {
            auto submitting = submitForm(state, *answer, domain, query);
            co_return co_await std::move(submitting);
        }
        // An empty list is final here: a domain that accepted the search but found nobody is not
        // followed by discovery.
        co_return answer->results;
    }
    auto finding = findDirectory(state, domain);
    const auto directory = co_await std::move(finding);
    if (!directory) {
        vexal::Log::current().info(QStringLiteral("[search] %1 lists no user directory").arg(domain));
        co_return {};
    }
    vexal::Log::current().info(QStringLiteral("[search] user directory of %1: %2").arg(domain, *directory));
    // Stored before the search so that searchAt can drop it again if the directory refuses or
    // stays silent.
    state->directory = *directory;
    auto searching = searchAt(state, *directory, query);
    co_return co_await std::move(searching);
}

// `id` must be the one written in `xml`. None means no answer came, while a refusal comes back as
// an answer with `refused` set.
QCoro::Task<std::optional<DirectorySearchAnswer>> DirectorySearch::ask(std::shared_ptr<State> state, QString xml,
                                                                      QString id, QString to) {
    auto sending = state->sendIq(std::move(xml), std::move(id), std::move(to));
    const auto answer = co_await std::move(sending);
    if (!answer)
        co_return std::nullopt;
    co_return DirectorySearchAnswer::fromXml(*answer);
}

// Takes two round trips: a `get` to learn what the service wants filled in, then a `set` with the
// query.
QCoro::Task<QList<SearchResult>> DirectorySearch::searchAt(std::shared_ptr<State> state, QString service,
                                                           QString query) {
    const QString id = freshId();
    auto asking = ask(state, request::fieldsRequest(id, service), id, service);
    const auto offer = co_await std::move(asking);
    // Silence counts like a refusal here. The address is compared first because a parallel search
    // may have stored another one meanwhile, which must stay.
    if (!offer || offer->refused) {
        // Asked again from the domain next time: the directory may have moved.
        if (state->directory == service)
            state->directory.reset();
        co_return {};
    }
    // A form takes precedence over classic fields offered in the same answer.
    if (offer->form) {
        auto submitting = submitForm(state, *offer, service, query);
        co_return co_await std::move(submitting);
    }
    const QString searchId = freshId();
    auto searching = ask(state, request::classicSearch(searchId, service, request::classicFieldsFor(offer->fields), query),
                         searchId, service);
    const auto answer = co_await std::move(searching);
    co_return answer ? answer->results : QList<SearchResult>();
}

// `offer.form` must be set, as it is dereferenced unchecked; both callers test it first.
QCoro::Task<QList<SearchResult>> DirectorySearch::submitForm(std::shared_ptr<State> state, DirectorySearchAnswer offer,
                                                             QString service, QString query) {
    const QString id = freshId();
    const auto xml = request::formSearch(id, service, *offer.form, query);
    if (!xml) {
        vexal::Log::current().info(QStringLiteral("[search] the search form of %1 has no text field").arg(service));
        co_return {};
    }
    auto asking = ask(state, *xml, id, service);
    const auto answer = co_await std::move(asking);
    co_return answer ? answer->results : QList<SearchResult>();
}

QCoro::Task<std::optional<QString>> DirectorySearch::findDirectory(std::shared_ptr<State> state, QString domain) {
    const QString id = freshId();
    auto listing = state->sendIq(request::discoItemsRequest(id, domain), id, domain);
    const auto answer = co_await std::move(listing);
    const vexal::XmlElement *items = resultQuery(answer, QStringLiteral("http://jabber.org/protocol/disco#items"));
    if (!items)
        co_return std::nullopt;
    std::vector<QString> candidates;
    for (const vexal::DiscoItem &item : vexal::DiscoItems::fromXml(*items).items) {
        // Items with a node are parts of an entity, not services of their own.
        if (item.jid && !item.jid->isEmpty() && !item.node && candidates.size() < kMaxItemsAsked)
            candidates.push_back(*item.jid);
    }
    // All asked at once (tasks start when made); the first listed directory wins.
    std::vector<QCoro::Task<bool>> checks;
    // Checks and candidates share their indexes, so checks[2] belongs to candidates[2].
    checks.reserve(candidates.size());
    for (const QString &candidate : candidates)
        checks.push_back(isDirectory(state, candidate));
    std::optional<QString> found;
    // Each check is awaited even after a hit, so listing order decides and not speed: if items 0
    // and 2 are both directories and 2 answers first, item 0 is still returned. The wait is that
    // of the slowest check.
    for (std::size_t index = 0; index < checks.size(); ++index) {
        const bool directory = co_await std::move(checks[index]);
        if (directory && !found)
            found = candidates[index];
    }
    co_return found;
}

// A timeout or an error answer just rules the candidate out. Category and type must match within
// one identity; two identities with half each do not count.
QCoro::Task<bool> DirectorySearch::isDirectory(std::shared_ptr<State> state, QString jid) {
    const QString id = freshId();
    auto asking = state->sendIq(request::discoInfoRequest(id, jid), id, jid);
    const auto answer = co_await std::move(asking);
    const vexal::XmlElement *info = resultQuery(answer, QStringLiteral("http://jabber.org/protocol/disco#info"));
    if (!info)
        co_return false;
    for (const vexal::Identity &identity : vexal::DiscoInformation::fromXml(*info).identities) {
        if (identity.category == u"directory" && identity.type == u"user")
            co_return true;
    }
    co_return false;
}

} // namespace ostrel
