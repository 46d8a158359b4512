/*
 * Builds the request texts of the directory search and decides where the query text goes. Requests
 * are assembled as elements and turned into text in one place, so the escaping is left to the XML
 * class. For a form, one target field is chosen first, then a new submit form is made around it;
 * for classic searches the fields are picked from those the directory offered.
 */
#include "data/network/directory_search_request.h"

#include "data/network/xmpp_namespaces.h"
#include "vexal/xml/xml_element.h"

#include <array>

namespace ostrel::directory_search_request {

namespace {

const QString kFormType = QStringLiteral("FORM_TYPE");

vexal::XmlElement iq(const QString &type, const QString &id, const QString &to) {
    vexal::XmlElement element(QStringLiteral("iq"));
    element.setAttribute(QStringLiteral("type"), type);
    element.setAttribute(QStringLiteral("id"), id);
    element.setAttribute(QStringLiteral("to"), to);
    return element;
}

vexal::XmlElement query(const QString &xmlNamespace) {
    vexal::XmlElement element(QStringLiteral("query"));
    element.setAttribute(QStringLiteral("xmlns"), xmlNamespace);
    return element;
}

// Both elements are taken by value and used up, as the payload is moved into the request.
QString withQuery(vexal::XmlElement request, vexal::XmlElement payload) {
    request.appendChild(std::move(payload));
    return request.toString();
}

// A nameless field is no candidate, because a submitted value is identified by its field name.
// Hidden fields and lists are excluded by their type.
bool isTextField(const vexal::Field &field) {
    // A field without a type is a single line of text.
    return field.var && !field.var->isEmpty()
        && (!field.type || *field.type == vexal::FieldType::textSingle || *field.type == vexal::FieldType::textMulti);
}

} // namespace

// Each field gets the same text: "nick" and "email" with "ada" give two children, both holding
// "ada".
QString classicSearch(const QString &id, const QString &to, const QStringList &fields, const QString &text) {
    vexal::XmlElement payload = query(ns::search);
    for (const QString &field : fields) {
        vexal::XmlElement &child = payload.appendChild(vexal::XmlElement(field));
        child.appendText(QStringView(text));
    }
    return withQuery(iq(QStringLiteral("set"), id, to), std::move(payload));
}

QString fieldsRequest(const QString &id, const QString &to) {
    return withQuery(iq(QStringLiteral("get"), id, to), query(ns::search));
}

std::optional<QString> formSearch(const QString &id, const QString &to, const vexal::Form &form, const QString &text) {
    const auto filled = filledForm(form, text);
    if (!filled)
        return std::nullopt;
    vexal::XmlElement payload = query(ns::search);
    payload.appendChild(filled->toXml());
    return withQuery(iq(QStringLiteral("set"), id, to), std::move(payload));
}

QString discoItemsRequest(const QString &id, const QString &to) {
    return withQuery(iq(QStringLiteral("get"), id, to), query(QStringLiteral("http://jabber.org/protocol/disco#items")));
}

QString discoInfoRequest(const QString &id, const QString &to) {
    return withQuery(iq(QStringLiteral("get"), id, to), query(QStringLiteral("http://jabber.org/protocol/disco#info")));
}

// The outer loop runs over the preferred names, so preference beats form order: with "email"
// listed before "Nick", "Nick" is chosen. The name is returned as the form spells it, which
// filledForm relies on for its exact comparison.
std::optional<QString> queryFieldOf(const vexal::Form &form) {
    static const std::array<QString, 10> preferred = {
        QStringLiteral("search"), QStringLiteral("user"), QStringLiteral("username"), QStringLiteral("nick"),
        QStringLiteral("nickname"), QStringLiteral("fn"), QStringLiteral("name"), QStringLiteral("email"),
        QStringLiteral("first"), QStringLiteral("last")};
    for (const QString &name : preferred) {
        for (const vexal::Field &field : form.fields) {
            if (isTextField(field) && field.var->compare(name, Qt::CaseInsensitive) == 0)
                return field.var;
        }
    }
    for (const vexal::Field &field : form.fields) {
        if (isTextField(field))
            return field.var;
    }
    return std::nullopt;
}

// With a valued FORM_TYPE, empty "user" and "first" fields and a hidden "key" of "1", the query
// "ada" gives FORM_TYPE, user "ada" and key "1"; "first" is left out.
std::optional<vexal::Form> filledForm(const vexal::Form &form, const QString &text) {
    const auto target = queryFieldOf(form);
    if (!target)
        return std::nullopt;
    vexal::Form filled(vexal::FormType::submit);
    bool namesType = false;
    for (const vexal::Field &field : form.fields) {
        // Fixed fields are only text for the reader and have nothing to submit.
        if (!field.var || field.var->isEmpty() || field.type == vexal::FieldType::fixed)
            continue;
        if (*field.var == *target) {
            filled.fields.emplace_back(std::vector<QString>{text}, field.var);
        } else if (!field.values.empty()) {
            filled.fields.emplace_back(field.values, field.var);
            // Reached only for a field with a value, so an empty FORM_TYPE is dropped and the
            // default is added below.
            namesType = namesType || *field.var == kFormType;
        }
    }
    if (!namesType)
        filled.fields.insert(filled.fields.begin(),
                             vexal::Field({ns::search}, kFormType, vexal::FieldType::hidden));
    return filled;
}

// Offering "email" and "first" gives "email" alone; "last" and "first" give "first", as the order
// here decides and not the directory's.
QStringList classicFieldsFor(const QStringList &offered) {
    const QStringList usual{QStringLiteral("nick"), QStringLiteral("email")};
    QStringList fields;
    for (const QString &field : usual) {
        if (offered.contains(field))
            fields.append(field);
    }
    // Settles two cases at once: some usual field was offered, or nothing was offered and both
    // usual ones are tried.
    if (!fields.isEmpty() || offered.isEmpty())
        return fields.isEmpty() ? usual : fields;
    for (const auto *name : {"first", "last", "user"}) {
        if (offered.contains(QString::fromLatin1(name)))
            return {QString::fromLatin1(name)};
    }
    // Fields were offered but none is known here; the usual pair keeps the request from going out
    // without the query text.
    return usual;
}

} // namespace ostrel::directory_search_request
