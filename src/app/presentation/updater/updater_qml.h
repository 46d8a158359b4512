#pragma once

class QQmlEngine;

namespace ostrel {

class UpdateChecker;

// Makes `updater` the "Updater" the views of `engine` see. Without it they
// get an idle stand-in that never goes online (view tests, benchmarks). The
// updater must outlive the engine.
void provideUpdater(QQmlEngine &engine, UpdateChecker &updater);

} // namespace ostrel
