#pragma once

#include "vexal/plugins/forms/form.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel {

// The IQ texts the user directory search sends. Every value is escaped.
namespace directory_search_request {

// A classic search: `set` with each of `fields` holding the query.
QString classicSearch(const QString &id, const QString &to, const QStringList &fields, const QString &query);
// Asks a directory what it wants filled in (`get`).
QString fieldsRequest(const QString &id, const QString &to);
// `set` with the submitted form; none when the form has no field to type into.
std::optional<QString> formSearch(const QString &id, const QString &to, const vexal::Form &form, const QString &query);
QString discoItemsRequest(const QString &id, const QString &to);
QString discoInfoRequest(const QString &id, const QString &to);

// The field of `form` the query goes into: the first text field whose name is,
// ignoring case, "search", "user", "username", "nick", "nickname", "fn", "name",
// "email", "first" or "last" (tried in that order); else its first text field.
// Only one field is filled because some directories match all filled fields at
// once.
std::optional<QString> queryFieldOf(const vexal::Form &form);

// The submitted form: the query in the query field, every other field with a
// value (hidden fields, check boxes, list choices) as the directory offered it,
// and FORM_TYPE "jabber:iq:search" unless the form names its own.
std::optional<vexal::Form> filledForm(const vexal::Form &form, const QString &query);

// The classic fields a query goes into: "nick" and "email" when the directory
// offers either (or offers none at all), else its first of "first", "last" and
// "user".
QStringList classicFieldsFor(const QStringList &offered);

} // namespace directory_search_request

} // namespace ostrel
