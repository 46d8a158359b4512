#pragma once

#include "data/local/secure_store.h"

#include <QHash>

namespace ostrel {

// A secure store that keeps its entries in memory: for tests of its callers.
// Each operation can be made to fail, to show how callers handle a refusing
// store, and the whole store can be made absent.
class InMemorySecureStore : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        if (unavailable)
            throw SecureStoreUnavailable("no secure store");
        if (failReads)
            throw SecureStoreError("read refused");
        const auto found = entries.constFind(key);
        co_return found == entries.cend() ? std::nullopt : std::optional<QString>(*found);
    }

    QCoro::Task<> write(QString key, QString value) override {
        if (unavailable)
            throw SecureStoreUnavailable("no secure store");
        if (failWrites)
            throw SecureStoreError("write refused");
        entries.insert(key, value);
        co_return;
    }

    QCoro::Task<> remove(QString key) override {
        if (unavailable)
            throw SecureStoreUnavailable("no secure store");
        if (failWrites)
            throw SecureStoreError("delete refused");
        entries.remove(key);
        co_return;
    }

    QHash<QString, QString> entries;
    bool failReads = false;
    bool failWrites = false;
    // Every operation throws SecureStoreUnavailable.
    bool unavailable = false;
};

} // namespace ostrel
