#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <mutex>

class QLibrary;
struct CTransportConfig;

namespace vexal {

// Addresses of the native transport's C functions.
struct NativeTransportSymbols {
    void *(*create)(const CTransportConfig *) = nullptr;
    std::int32_t (*connect)(void *) = nullptr;
    std::int32_t (*send)(void *, const std::uint8_t *, std::uint32_t) = nullptr;
    void (*disconnect)(void *) = nullptr;
    void (*destroy)(void *) = nullptr;
    std::int32_t (*poll)(void *) = nullptr;
    void (*pollClear)(void *) = nullptr;
    std::int32_t (*getPolledState)(void *) = nullptr;
    void (*getPolledStanza)(void *, const std::uint8_t **, std::uint32_t *) = nullptr;
    void (*getPolledError)(void *, std::int32_t *, const std::uint8_t **, std::uint32_t *) = nullptr;
    void (*getResolvedHost)(void *, const std::uint8_t **, std::uint32_t *) = nullptr;
    void (*getLastError)(void *, const std::uint8_t **, std::uint32_t *) = nullptr;
};

// The native transport library, loaded once per process on first use and
// never unloaded. Thread-safe: connecting runs on worker threads.
class NativeTransportLibrary {
public:
    static NativeTransportLibrary &instance();

    // Opens the library if it is not open yet; false when it cannot be had
    // (a later call searches again).
    bool load();
    // The symbols, looked up on first use. Throws NativeTransportException
    // when the library is not available or lacks a symbol.
    const NativeTransportSymbols &ensureBindings();

    // Where the library is looked for, in order, after the loader's own search.
    static QStringList candidatePaths();
    static QString fileName();

private:
    NativeTransportLibrary();
    ~NativeTransportLibrary();

    bool loadLocked();

    std::mutex mutex_;
    std::unique_ptr<QLibrary> library_;
    NativeTransportSymbols symbols_;
    bool bound_ = false;
};

} // namespace vexal
