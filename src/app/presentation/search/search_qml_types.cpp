#include "presentation/qml_types.h"

#include <QQmlEngine>

namespace ostrel {

void registerSearchQmlTypes(QQmlEngine &) {}

} // namespace ostrel
