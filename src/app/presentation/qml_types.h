#pragma once

class QQmlEngine;

namespace ostrel {

// The C++ side of the views: registers the types, singletons and image
// providers that the QML module "Ostrel" uses, under the import "Ostrel.Core".
// Each area registers its own; registerQmlTypes runs them all. The root
// object ("App") is registered by whoever creates it.
inline constexpr const char *kCoreQmlUri = "Ostrel.Core";

void registerQmlTypes(QQmlEngine &engine);

void registerThemeQmlTypes(QQmlEngine &engine);
void registerIconsQmlTypes(QQmlEngine &engine);
void registerShellQmlTypes(QQmlEngine &engine);
void registerFooterQmlTypes(QQmlEngine &engine);
void registerLoginQmlTypes(QQmlEngine &engine);
void registerModelsQmlTypes(QQmlEngine &engine);
void registerSmileysQmlTypes(QQmlEngine &engine);
void registerComposerQmlTypes(QQmlEngine &engine);
void registerMediaQmlTypes(QQmlEngine &engine);
void registerSearchQmlTypes(QQmlEngine &engine);
void registerUpdaterQmlTypes(QQmlEngine &engine);

} // namespace ostrel
