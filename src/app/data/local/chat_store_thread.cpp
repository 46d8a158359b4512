/*
 * Runs posted jobs one after another on a thread of its own, which also opens, uses and closes the
 * chat store. post() queues a job under the mutex and wakes run(), which calls it with the mutex
 * released. The listener set in openStore() passes commits to refreshWatches(), which calls the
 * watches whose scope the change touches.
 */
#include "data/local/chat_store_thread.h"

#include "data/local/chat_database_error.h"

#include "vexal/log/log.h"

namespace ostrel {

ChatStoreThread::ChatStoreThread() {
    setObjectName(QStringLiteral("chat store"));
    start();
}

ChatStoreThread::~ChatStoreThread() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so run() cannot miss it between testing its condition and going to
        // sleep.
        stopping_ = true;
    }
    wake_.notify_one();
    wait();
}

void ChatStoreThread::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void ChatStoreThread::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Empty here means stopping_ ended the wait. With two jobs still queued at
            // destruction, both run before the loop ends.
            if (jobs_.empty())
                break;
            // Moved out so the lock can be released before the call; a job may then post another
            // one without deadlock.
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Jobs report their own failures to their callers; this only keeps a
        // stray exception from ending the thread.
        try {
            job();
        } catch (const std::exception &error) {
            vexal::Log::current().error(QStringLiteral("[chatstore] job failed: %1").arg(QString::fromUtf8(error.what())));
        }
    }
    watches_.clear();
    store_.reset();
}

void ChatStoreThread::openStore(const QString &filePath) {
    store_ = ChatStore::open(filePath);
    store_->setCommitListener([this](const ChatChange &change) { refreshWatches(change); });
}

ChatStore &ChatStoreThread::store() {
    if (!store_)
        throw ChatDatabaseError("chat store is not open");
    return *store_;
}

void ChatStoreThread::addWatch(quint64 id, ChatWatchScope scope, Refresh refresh) {
    watches_.push_back({id, std::move(scope), std::move(refresh)});
    watches_.back().refresh(store(), nullptr);
}

void ChatStoreThread::removeWatch(quint64 id) {
    std::erase_if(watches_, [id](const Watch &watch) { return watch.id == id; });
}

void ChatStoreThread::refreshWatches(const ChatChange &change) {
    // A refresh must not call addWatch() or removeWatch() directly: changing the vector would
    // invalidate this loop.
    for (const Watch &watch : watches_) {
        if (!watch.scope.isTouchedBy(change))
            continue;
        try {
            watch.refresh(*store_, &change);
        } catch (const std::exception &error) {
            // The change itself is committed; a watcher only misses this list.
            vexal::Log::current().warning(
                QStringLiteral("[chatstore] watch refresh failed: %1").arg(QString::fromUtf8(error.what())));
        }
    }
}

} // namespace ostrel
