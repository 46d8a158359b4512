#pragma once

#include "data/network/search_result.h"
#include "vexal/xml/xml_element.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ostrel {

struct DirectorySearchAnswer;

// Finds users in the account's directory. The domain is asked first with the
// classic fields; a domain that refuses hands the search to the directory it
// lists in service discovery (an item with identity "directory"/"user"), whose
// classic fields or data form are filled with the query. A domain that answers
// with a form gets that form filled. The directory found is remembered until
// it refuses a search.
class DirectorySearch {
public:
    // Sends an IQ text (id, addressee) and gives the answer, error answers
    // included; none on a timeout or without a connection.
    using SendIq = std::function<QCoro::Task<std::optional<vexal::XmlElement>>(QString xml, QString id, QString to)>;

    explicit DirectorySearch(SendIq sendIq);

    // `query` is searched as given; the results of the first service that
    // answers, none when no service answers.
    QCoro::Task<QList<SearchResult>> search(QString domain, QString query);

private:
    struct State {
        SendIq sendIq;
        std::optional<QString> directory; // the component found last time
    };

    static QCoro::Task<std::optional<DirectorySearchAnswer>> ask(std::shared_ptr<State> state, QString xml, QString id,
                                                                 QString to);
    static QCoro::Task<QList<SearchResult>> searchAt(std::shared_ptr<State> state, QString service, QString query);
    static QCoro::Task<QList<SearchResult>> submitForm(std::shared_ptr<State> state, DirectorySearchAnswer offer,
                                                       QString service, QString query);
    static QCoro::Task<std::optional<QString>> findDirectory(std::shared_ptr<State> state, QString domain);
    static QCoro::Task<bool> isDirectory(std::shared_ptr<State> state, QString jid);

    // Shared with running searches, which may outlive this object.
    std::shared_ptr<State> state_;
};

} // namespace ostrel
