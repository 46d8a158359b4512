/*
 * Turns the answer to a directory request into one structure, whichever of the two protocol styles
 * the service uses. The children of the search query are sorted by name and namespace: classic
 * items and result form rows become users, a form to fill is kept whole, and other names are noted
 * as offered fields. Entries without an address are dropped, since a user could not be contacted
 * by name alone.
 */
#include "data/network/directory_search_answer.h"

#include "data/network/xml_lookup.h"
#include "data/network/xmpp_jid.h"
#include "data/network/xmpp_namespaces.h"
#include "vexal/plugins/forms/field.h"

#include <QHash>

namespace ostrel {

namespace {

const QString kFormsNamespace = QStringLiteral("jabber:x:data");

// The outer trim removes the joining space when one half is missing: "Ada" and "" give "Ada", and
// two blanks give an empty name.
QString joinedName(const QString &first, const QString &last) {
    return (first.trimmed() + u' ' + last.trimmed()).trimmed();
}

// A classic item: the first `fn` or `nickname` child, else `nick`, else first
// and last name together.
QString classicItemName(const vexal::XmlElement &item) {
    for (const vexal::XmlElement *child : item.childElementRange()) {
        if (child->localName() == u"fn" || child->localName() == u"nickname")
            return child->innerText().trimmed();
    }
    // A blank `nick` counts as absent, so first and last name still get their turn.
    if (const auto *nick = findChild(item, u"nick"); nick && !nick->innerText().trimmed().isEmpty())
        return nick->innerText().trimmed();
    const auto *first = findChild(item, u"first");
    const auto *last = findChild(item, u"last");
    return joinedName(first ? first->innerText() : QString(), last ? last->innerText() : QString());
}

void readClassicItem(const vexal::XmlElement &item, QList<SearchResult> &results) {
    const QString jid = item.attribute(u"jid").value_or(QString());
    if (!jid.isEmpty())
        results.append(SearchResult{bare(jid), classicItemName(item)});
}

// One row of a result form: the "jid" cell, and for the name the first of
// "fn", "name", "nick", "nickname" with text, else first and last name.
// Column names are compared without case: servers write "Name", "Email"...
void readFormRow(const vexal::XmlElement &row, QList<SearchResult> &results) {
    // Keyed by lower-case name, and the first cell with a value wins: after "Name", a later "name"
    // is ignored. A cell without values does not take the key.
    QHash<QString, QString> cells;
    for (const vexal::XmlElement *cell : row.childElementRange()) {
        if (cell->localName() != u"field")
            continue;
        const vexal::Field field = vexal::Field::fromXml(*cell);
        if (field.var && !field.values.empty() && !cells.contains(field.var->toLower()))
            cells.insert(field.var->toLower(), field.values.front().trimmed());
    }
    const QString jid = cells.value(QStringLiteral("jid"));
    if (jid.isEmpty())
        return;
    QString name;
    for (const auto *column : {"fn", "name", "nick", "nickname"}) {
        // A missing column reads as an empty string, so absent and blank cells both pass on to the
        // next name.
        name = cells.value(QString::fromLatin1(column));
        if (!name.isEmpty())
            break;
    }
    if (name.isEmpty())
        name = joinedName(cells.value(QStringLiteral("first")), cells.value(QStringLiteral("last")));
    results.append(SearchResult{bare(jid), name});
}

} // namespace

DirectorySearchAnswer DirectorySearchAnswer::fromXml(const vexal::XmlElement &iq) {
    DirectorySearchAnswer answer;
    // The caller starts discovery on `refused`, so it is set only for something that is not an IQ
    // result.
    if (iq.localName() != u"iq" || iq.attribute(u"type") != u"result") {
        answer.refused = true;
        return answer;
    }
    const vexal::XmlElement *query = findChild(iq, u"query", ns::search);
    // A result without a search query is an accepted search with nothing found, not a refusal.
    if (!query)
        return answer;
    for (const vexal::XmlElement *child : query->childElementRange()) {
        const QStringView name = child->localName();
        if (name == u"x" && namespaceOf(*child) == kFormsNamespace) {
            const auto type = child->attribute(u"type");
            if (type == u"result") {
                for (const vexal::XmlElement *row : child->childElementRange()) {
                    // Other children of a result form, such as its column headings, are no rows.
                    if (row->localName() == u"item")
                        readFormRow(*row, answer.results);
                }
            } else if (type == u"form" && !answer.form) {
                // Only the first form is kept; later ones are passed over.
                answer.form = vexal::Form::fromXml(*child);
            }
        } else if (name == u"item") {
            readClassicItem(*child, answer.results);
        } else if (name != u"instructions" && name != u"x") {
            // Unknown names are collected too; classicFieldsFor later picks out the ones it can
            // use. An `x` of another namespace also reaches this branch and is left out.
            answer.fields.append(name.toString());
        }
    }
    return answer;
}

} // namespace ostrel
