/*
 * Makes the user search available to QML as a type that views can create themselves.
 */
#include "presentation/qml_types.h"
#include "presentation/search/user_search.h"

#include <QQmlEngine>

namespace ostrel {

void registerSearchQmlTypes(QQmlEngine &) {
    qmlRegisterType<UserSearch>(kCoreQmlUri, 1, 0, "UserSearch");
}

} // namespace ostrel
