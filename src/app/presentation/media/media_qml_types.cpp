#include "presentation/qml_types.h"

#include <QQmlEngine>

namespace ostrel {

void registerMediaQmlTypes(QQmlEngine &) {}

} // namespace ostrel
