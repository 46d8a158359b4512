#include "presentation/qml_types.h"

namespace ostrel {

void registerShellQmlTypes(QQmlEngine &) {}

} // namespace ostrel
