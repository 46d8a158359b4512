/*
 * Finds and opens the transport's shared library for the process and turns its exported names into
 * typed function pointers. load() only opens it, while ensureBindings() opens it if needed and
 * then looks the names up, so a caller may begin with either. Both work under one mutex that
 * covers the library, the symbol table and the bound flag. A failed search stores nothing, so the
 * next call searches again; a success is kept until the process ends.
 */
#include "vexal/native/native_transport_library.h"

#include "vexal/log/log.h"
#include "vexal/native/native_transport_exception.h"
#include "vexal/native/test_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <typeinfo>

namespace vexal {
namespace {

QString executableDirectory() {
    // applicationDirPath() needs an application object. Before one exists, the directory comes
    // from resolving the link the kernel keeps to the running executable.
    if (QCoreApplication::instance() != nullptr)
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

// In a test run the library is loaded only when the test asks for it.
bool loadingAllowed() { return !TestRun::isMarked() || qEnvironmentVariable("VEXAL_TEST_NATIVE") == QLatin1String("1"); }

// Gives null when loading fails, which lets loadLocked() move on to the next candidate.
std::unique_ptr<QLibrary> open(const QString &path) {
    auto library = std::make_unique<QLibrary>(path);
    if (!library->load())
        return nullptr;
    return library;
}

// A missing symbol throws at once, so a null pointer never gets into the table that callers use.
template <typename Function> void bind(QLibrary &library, Function &slot, const char *name) {
    slot = reinterpret_cast<Function>(library.resolve(name));
    if (slot == nullptr)
        throw NativeTransportException(QStringLiteral("Native transport library lacks the symbol ") +
                                       QLatin1String(name));
}

} // namespace

NativeTransportLibrary &NativeTransportLibrary::instance() {
    static NativeTransportLibrary library;
    return library;
}

NativeTransportLibrary::NativeTransportLibrary() = default;

// The library stays loaded until the process ends: handles may outlive us.
NativeTransportLibrary::~NativeTransportLibrary() { (void)library_.release(); }

QString NativeTransportLibrary::fileName() { return QStringLiteral("libvexal_transport.so"); }

QStringList NativeTransportLibrary::candidatePaths() {
    const QString name = fileName();
    QStringList paths;
    // The install tree: the client's private library folder, relative to the executable.
    paths << QDir(executableDirectory()).filePath(QStringLiteral(VEXAL_TRANSPORT_INSTALL_DIR "/") + name);
#ifdef VEXAL_TRANSPORT_BUILD_DIR
    paths << QDir(QStringLiteral(VEXAL_TRANSPORT_BUILD_DIR)).filePath(name);
#endif
    const QDir working = QDir::current();
    paths << working.filePath(name) << working.filePath(QStringLiteral("../") + name);
    return paths;
}

bool NativeTransportLibrary::load() {
    std::lock_guard lock(mutex_);
    return loadLocked();
}

// Expects mutex_ to be held already. ensureBindings() calls this rather than load(), because
// locking the non-recursive mutex twice on one thread would deadlock.
bool NativeTransportLibrary::loadLocked() {
    if (library_)
        return true;
    if (!loadingAllowed())
        return false;
    try {
        // A bare file name leaves the search to the system loader. The candidate paths count only
        // if that finds nothing: with no installed copy but one in the build directory, the build
        // copy is opened and the working directory is not tried.
        auto library = open(fileName());
        for (const QString &path : candidatePaths()) {
            if (library)
                break;
            if (QFileInfo::exists(path))
                library = open(QFileInfo(path).absoluteFilePath());
        }
        if (!library) {
            Log::current().warning(QStringLiteral("[native transport] library not found; build with make/make macos"));
            return false;
        }
        library_ = std::move(library);
        return true;
    } catch (const std::exception &error) {
        Log::current().error(QStringLiteral("[native transport] load failed: ") + QString::fromUtf8(error.what()));
        Log::current().error(QStringLiteral("[native transport] ") + QString::fromLatin1(typeid(error).name()));
        return false;
    }
}

const NativeTransportSymbols &NativeTransportLibrary::ensureBindings() {
    std::lock_guard lock(mutex_);
    if (!loadLocked())
        throw NativeTransportException(QStringLiteral("Native transport library not available"));
    if (bound_)
        return symbols_;
    // Filled locally and stored only when complete. If one lookup throws, bound_ stays false and
    // the next call binds from the start. Once bound, symbols_ is not written again, so the
    // returned reference can be read without the lock.
    NativeTransportSymbols symbols;
    bind(*library_, symbols.create, "vexal_transport_create");
    bind(*library_, symbols.connect, "vexal_transport_connect");
    bind(*library_, symbols.send, "vexal_transport_send");
    bind(*library_, symbols.disconnect, "vexal_transport_disconnect");
    bind(*library_, symbols.destroy, "vexal_transport_destroy");
    bind(*library_, symbols.poll, "vexal_transport_poll");
    bind(*library_, symbols.pollClear, "vexal_transport_poll_clear");
    bind(*library_, symbols.getPolledState, "vexal_transport_get_polled_state");
    bind(*library_, symbols.getPolledStanza, "vexal_transport_get_polled_stanza");
    bind(*library_, symbols.getPolledError, "vexal_transport_get_polled_error");
    bind(*library_, symbols.getResolvedHost, "vexal_transport_get_resolved_host");
    bind(*library_, symbols.getLastError, "vexal_transport_get_last_error");
    symbols_ = symbols;
    bound_ = true;
    return symbols_;
}

} // namespace vexal
