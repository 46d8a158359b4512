#pragma once

#include "data/local/chat_store.h"
#include "data/local/chat_watch_scope.h"

#include <QThread>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ostrel {

// The thread that owns the chat store's SQLite connection. Jobs run one at a
// time in the order they were posted; the store and the watch list are only
// touched from jobs. Destruction runs the jobs still queued, closes the store
// on this thread and joins it.
class ChatStoreThread : public QThread {
public:
    using Job = std::function<void()>;
    // Hands a subscriber what it watches: right after subscribing (`change`
    // null) and after every commit within its scope (`change` is the commit's).
    using Refresh = std::function<void(ChatStore &, const ChatChange *change)>;

    ChatStoreThread();
    ~ChatStoreThread() override;

    void post(Job job);

    // From jobs only.
    void openStore(const QString &filePath);
    ChatStore &store();
    // Refreshes at once, then after every commit within `scope`.
    void addWatch(quint64 id, ChatWatchScope scope, Refresh refresh);
    void removeWatch(quint64 id);

protected:
    void run() override;

private:
    struct Watch {
        quint64 id;
        ChatWatchScope scope;
        Refresh refresh;
    };

    void refreshWatches(const ChatChange &change);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;

    std::unique_ptr<ChatStore> store_;
    std::vector<Watch> watches_;
};

} // namespace ostrel
