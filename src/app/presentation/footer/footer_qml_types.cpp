#include "presentation/qml_types.h"

namespace ostrel {

void registerFooterQmlTypes(QQmlEngine &) {}

} // namespace ostrel
