#include "presentation/footer/popup_shadow.h"
#include "presentation/footer/status_catalogue_lists.h"
#include "presentation/footer/status_popup_placement_qml.h"
#include "presentation/footer/x_status_form.h"
#include "presentation/qml_types.h"

#include <QQmlEngine>

namespace ostrel {

void registerFooterQmlTypes(QQmlEngine &engine) {
    // The engine owns its image providers.
    engine.addImageProvider(QLatin1String(PopupShadowProvider::kId), new PopupShadowProvider);
    qmlRegisterSingletonType<StatusPopupPlacement>(kCoreQmlUri, 1, 0, "StatusPopupPlacement",
                                                   [](QQmlEngine *, QJSEngine *) -> QObject * {
                                                       return new StatusPopupPlacement;
                                                   });
    qmlRegisterSingletonType<StatusCatalogueLists>(kCoreQmlUri, 1, 0, "StatusCatalogue",
                                                   [](QQmlEngine *, QJSEngine *) -> QObject * {
                                                       return new StatusCatalogueLists;
                                                   });
    qmlRegisterType<XStatusForm>(kCoreQmlUri, 1, 0, "XStatusForm");
}

} // namespace ostrel
