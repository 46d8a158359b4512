/*
 * Makes the login types available to QML under the shared core URI. Registration is process-wide,
 * so the engine argument goes unused.
 */
#include "presentation/qml_types.h"

#include "presentation/login/clipboard.h"
#include "presentation/login/login_form.h"
#include "presentation/login/rounded_picture.h"

#include <QQmlEngine>

namespace ostrel {

void registerLoginQmlTypes(QQmlEngine &) {
    qmlRegisterType<LoginForm>(kCoreQmlUri, 1, 0, "LoginForm");
    qmlRegisterType<RoundedPicture>(kCoreQmlUri, 1, 0, "RoundedPicture");
    qmlRegisterSingletonType<Clipboard>(kCoreQmlUri, 1, 0, "Clipboard",
                                        [](QQmlEngine *, QJSEngine *) -> QObject * {
                                            // The QML engine takes ownership of the object
                                            // returned here, so it needs no parent.
                                            return new Clipboard;
                                        });
}

} // namespace ostrel
