#include "presentation/qml_types.h"

namespace ostrel {

void registerThemeQmlTypes(QQmlEngine &) {}

} // namespace ostrel
