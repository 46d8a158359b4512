#pragma once

#include <QString>

namespace ostrel {

// Hands the own key to the platform's notification extension, so pushed
// encrypted messages can be previewed while the app is not running. The
// platform keeps both values only in the operating system's secure storage.
class NotificationExtensionKeys {
public:
    virtual ~NotificationExtensionKeys() = default;

    // Fire and forget: a platform failure is the platform side's to log.
    virtual void storeNseKeys(const QString &password, const QString &secret) = 0;
};

} // namespace ostrel
