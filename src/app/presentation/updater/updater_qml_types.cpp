/*
 * Connects the C++ updater classes to QML, passing the updater through a dynamic property of the
 * engine. The singleton's factory reads that property when the engine first needs "Updater", so
 * provideUpdater has to be called before then.
 */
#include "presentation/qml_types.h"
#include "presentation/updater/update_offer.h"
#include "presentation/updater/updater_qml.h"
#include "presentation/updater/version_badge.h"
#include "services/updater/sample_updater.h"

#include <QQmlEngine>

namespace ostrel {

namespace {

constexpr const char *kProvidedUpdater = "ostrelUpdater";

} // namespace

void provideUpdater(QQmlEngine &engine, UpdateChecker &updater) {
    // Stored as a plain QObject pointer, the type the factory reads back before it casts to
    // UpdateChecker.
    engine.setProperty(kProvidedUpdater, QVariant::fromValue<QObject *>(&updater));
}

void registerUpdaterQmlTypes(QQmlEngine &) {
    // "VersionBadge" is the view (VersionBadge.qml); this is its state.
    qmlRegisterType<VersionBadge>(kCoreQmlUri, 1, 0, "VersionBadgeController");
    qmlRegisterType<UpdateOffer>(kCoreQmlUri, 1, 0, "UpdateOffer");
    qmlRegisterSingletonType<UpdateChecker>(
        kCoreQmlUri, 1, 0, "Updater", [](QQmlEngine *engine, QJSEngine *) -> QObject * {
            auto *provided = qobject_cast<UpdateChecker *>(qvariant_cast<QObject *>(engine->property(kProvidedUpdater)));
            if (provided) {
                // An engine deletes its singleton objects by default; this one belongs to the
                // caller.
                QJSEngine::setObjectOwnership(provided, QJSEngine::CppOwnership);
                return provided;
            }
            return new SampleUpdater; // owned by the engine
        });
}

} // namespace ostrel
