#pragma once

#include "services/updater/updater_listener.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <map>

namespace ostrel {

// Something that checks for a newer release and tells its listeners how each
// check went: the application updater, or a stand-in that never goes online.
class UpdateChecker : public QObject {
    Q_OBJECT
public:
    using ListenerId = quint64;

    explicit UpdateChecker(QObject *parent = nullptr) : QObject(parent) {}

    // Checks now, on the user's request; throws when the check fails (the
    // listeners hear of it too).
    virtual QCoro::Task<> checkNow() = 0;

    ListenerId addListener(UpdaterListener listener);
    // Unknown ids are ignored. A listener removed while events are being
    // delivered gets none after its removal.
    void removeListener(ListenerId id);

protected:
    void notifyChecking();
    void notifyUpdateFound(const AppcastItem &item);
    void notifyUpToDate();
    void notifyFailed(const QString &error);

private:
    template <typename Member, typename... Args> void notify(Member member, const Args &...args);

    std::map<ListenerId, UpdaterListener> listeners_;
    ListenerId nextId_ = 1;
};

} // namespace ostrel
