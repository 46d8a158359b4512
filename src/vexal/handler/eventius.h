#pragma once

#include <QHash>
#include <QString>

#include <any>
#include <functional>
#include <memory>
#include <vector>

namespace vexal {

// The event bus: named events with one optional value, delivered to every
// listener of that name in registration order.
class Eventius {
public:
    using Listener = std::function<void(const std::any &data)>;
    // Removes the listener it was returned for; harmless to call twice or
    // after the bus is gone.
    using Unsubscribe = std::function<void()>;

    Eventius();

    Unsubscribe on(const QString &name, Listener listener);
    void emit(const QString &name, const std::any &data = {});

private:
    struct Entry {
        quint64 key;
        Listener listener;
    };
    struct Registry {
        QHash<QString, std::vector<Entry>> listeners;
        quint64 nextKey = 0;
    };
    std::shared_ptr<Registry> registry_;
};

} // namespace vexal
