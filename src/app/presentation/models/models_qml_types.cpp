#include "presentation/qml_types.h"

namespace ostrel {

void registerModelsQmlTypes(QQmlEngine &) {}

} // namespace ostrel
