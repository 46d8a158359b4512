#include "presentation/qml_types.h"

namespace ostrel {

void registerIconsQmlTypes(QQmlEngine &) {}

} // namespace ostrel
