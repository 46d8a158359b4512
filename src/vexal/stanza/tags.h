#pragma once

#include <QString>

namespace vexal {

// "{" + namespace + "}" + local name: how payload classes are found.
QString makeTag(const QString &xmlNamespace, const QString &localName);

const QString &bindTag();
const QString &discoInformationTag();
const QString &discoItemsTag();
const QString &formsTag();
const QString &pubsubTag();
const QString &pubsubOwnerTag();
const QString &pubsubEventTag();
const QString &inboxQueryTag();
const QString &inboxFinTag();
const QString &inboxResultTag();

} // namespace vexal
