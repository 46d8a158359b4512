/*
 * Registers Playback as one object per QML engine, created on first use and owned by that engine.
 */
#include "presentation/media/playback.h"
#include "presentation/qml_types.h"

#include <QQmlEngine>

namespace ostrel {

void registerMediaQmlTypes(QQmlEngine &) {
    qmlRegisterSingletonType<Playback>(kCoreQmlUri, 1, 0, "Playback",
                                       [](QQmlEngine *, QJSEngine *) -> QObject * { return new Playback; });
}

} // namespace ostrel
