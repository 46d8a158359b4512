#include "presentation/qml_types.h"

namespace ostrel {

void registerLoginQmlTypes(QQmlEngine &) {}

} // namespace ostrel
