#pragma once

#include <QObject>

class QQmlEngine;

namespace ostrel {

// Gives every Quick Test the app's QML module and its C++ side, with a root
// object that shows sample data instead of signing in.
class QmlTestSetup : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine *engine);
};

} // namespace ostrel
