#include "presentation/qml_types.h"

#include <QQmlEngine>

namespace ostrel {

void registerComposerQmlTypes(QQmlEngine &) {}

} // namespace ostrel
