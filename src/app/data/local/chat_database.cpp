/*
 * Turns calls made on the event loop into jobs for the store's thread and brings their results
 * back as queued calls on that loop. One-shot operations go through _run and runOnStoreThread,
 * which resume the awaiting coroutine; watches leave a refresh function with the worker, and
 * _deliverer carries what it reads back to the observer. Jobs run in the order they were posted,
 * and the code leans on that when it adds and removes watches or writes and reads the side file.
 * The own key is split: its row goes through the store, its recovery code through secureStore_,
 * which is written first.
 */
#include "data/local/chat_database.h"

#include "data/local/chat_address.h"
#include "data/local/chat_store_thread.h"
#include "data/local/last_active_chat_file.h"
#include "data/local/message_window.h"
#include "data/local/secure_store.h"

#include "vexal/async/completion.h"
#include "vexal/log/log.h"

#include <QDateTime>
#include <QDir>
#include <QMetaObject>

#include <exception>
#include <type_traits>
#include <variant>

namespace ostrel {
namespace {

// Gives a job without a result a value to carry, since std::optional<void> does not exist. A void
// job travels as an empty std::monostate, so one path serves both kinds.
template <typename T> struct Boxed {
    using type = T;
};
template <> struct Boxed<void> {
    using type = std::monostate;
};

// Posts `job` to the store's thread and resumes the awaiting coroutine on the
// thread of `context` with the job's result or exception.
template <typename Result>
QCoro::Task<Result> runOnStoreThread(ChatStoreThread &thread, QObject *context,
                                     std::function<Result(ChatStoreThread &)> job) {
    using Value = typename Boxed<Result>::type;
    // The job gets a copy of `done` to settle while this coroutine awaits the local one. QCoro
    // tasks start at the call, so the job is queued even before the caller awaits the returned
    // task.
    vexal::Completion<Value> done;
    ChatStoreThread *worker = &thread;
    thread.post([worker, context, done, job = std::move(job)]() mutable {
        // After the try block exactly one of `value` and `error` is set. Whatever the job throws
        // is caught here, because on the store's thread it would never reach the awaiting caller.
        std::optional<Value> value;
        std::exception_ptr error;
        try {
            if constexpr (std::is_void_v<Result>) {
                job(*worker);
                value.emplace();
            } else {
                value.emplace(job(*worker));
            }
        } catch (...) {
            error = std::current_exception();
        }
        // Queued to the thread of `context`, so the coroutine does not continue on the store's
        // thread. Qt drops the call when `context` is destroyed first, and the awaiting coroutine
        // is then not resumed.
        QMetaObject::invokeMethod(
            context,
            [done, value = std::move(value), error]() mutable {
                // The error is tested first: with an error set `value` is empty and must not be
                // dereferenced.
                if (error)
                    done.fail(error);
                else
                    done.complete(std::move(*value));
            },
            Qt::QueuedConnection);
    });
    if constexpr (std::is_void_v<Result>)
        co_await done;
    else
        co_return co_await done;
}

// Writing and reading the code both build the entry name here. It must get the bare JID, as a full
// one would name a different entry, and a changed prefix would make codes already stored
// unfindable.
QString recoveryCodeKey(const QString &bareAccountJid) {
    return QStringLiteral("ostrel_recovery_code_v1:") + bareAccountJid;
}

// Shared by open and storeFilePath so that both name the same file: "main" gives "main.sqlite".
QString storeFileName(const QString &name) { return name + QStringLiteral(".sqlite"); }

} // namespace

// The result type is deduced from calling `job` with a ChatStore&, so a lambda returning nothing
// yields a task without a value. The return type is `auto`, which is why this definition has to
// stand above the methods that use it. Jobs are held in a std::function and therefore need
// copyable captures.
template <typename Job> auto ChatDatabase::_run(Job job) {
    using Result = std::invoke_result_t<Job &, ChatStore &>;
    return runOnStoreThread<Result>(
        *thread_, this,
        std::function<Result(ChatStoreThread &)>(
            [job = std::move(job)](ChatStoreThread &thread) mutable { return job(thread.store()); }));
}

// The returned function is called on the store's thread and only queues the value. `active` is
// tested when the queued call runs, not when it is posted, so a value already on its way is
// dropped if the watch ends in between.
template <typename Value>
std::function<void(Value)> ChatDatabase::_deliverer(std::shared_ptr<bool> active,
                                                    std::function<void(const Value &)> observer) {
    // `active` and the observer are only read on this thread; the store's
    // thread merely carries them along.
    auto sharedObserver = std::make_shared<std::function<void(const Value &)>>(std::move(observer));
    ChatDatabase *context = this;
    return [context, active = std::move(active), sharedObserver](Value value) {
        QMetaObject::invokeMethod(
            context,
            [active, sharedObserver, value = std::move(value)] {
                if (*active)
                    (*sharedObserver)(value);
            },
            Qt::QueuedConnection);
    };
}

// Reruns the whole query for each refresh and ignores what the commit changed. This suits lists
// read in full, such as the conversations; watchMessages follows the single changes instead.
template <typename Record, typename Query>
ChatWatch ChatDatabase::_watch(ChatWatchScope scope, Query query,
                               std::function<void(const QList<Record> &)> observer) {
    // One flag with two holders: the deliverer reads it before calling the observer, and the
    // handle returned to the caller keeps the other reference.
    auto active = std::make_shared<bool>(true);
    auto deliver = _deliverer<QList<Record>>(active, std::move(observer));
    return _addWatch(std::move(scope), std::move(active),
                     [deliver, query](ChatStore &store, const ChatChange *) { deliver(query(store)); });
}

ChatWatch ChatDatabase::_addWatch(ChatWatchScope scope, std::shared_ptr<bool> active,
                                  std::function<void(ChatStore &, const ChatChange *)> refresh) {
    // Taken on the calling side, not inside the posted job, so the handle knows its id at once and
    // the counter needs no lock.
    const quint64 id = nextWatchId_++;
    thread_->post([worker = thread_.get(), id, scope = std::move(scope), refresh = std::move(refresh)]() mutable {
        worker->addWatch(id, std::move(scope), std::move(refresh));
    });
    // A handle may outlive the database. A strong reference here would keep the store's thread
    // running past the destructor; with a weak one, ending such a late watch finds no thread and
    // does nothing.
    std::weak_ptr<ChatStoreThread> weakThread = thread_;
    return ChatWatch(std::move(active), [weakThread, id] {
        // Posted behind the job that added the watch, so a handle dropped straight after
        // subscribing still removes an id the worker already knows.
        if (auto thread = weakThread.lock())
            thread->post([worker = thread.get(), id] { worker->removeWatch(id); });
    });
}

// Works in a fixed order: directory, file and schema on the new thread, the database object, then
// the stale typing states. A failure in any of these steps is thrown to the awaiting caller and no
// database is returned; only the preview repair at the end may fail quietly.
QCoro::Task<std::unique_ptr<ChatDatabase>> ChatDatabase::open(QString directory, QString name,
                                                              std::shared_ptr<SecureStore> secureStore) {
    if (!QDir().mkpath(directory))
        throw ChatDatabaseError(
            QStringLiteral("chat store directory %1 cannot be created").arg(directory).toStdString());
    const QString filePath = QDir(directory).filePath(storeFileName(name));
    auto thread = std::make_shared<ChatStoreThread>();
    {
        // Stands in as the receiver of the result, because the ChatDatabase does not exist until
        // the file has opened. It lives in the coroutine frame, so it is still there when the
        // awaited result arrives.
        QObject context;
        // Tasks are made in statements of their own before they are awaited:
        // GCC 12 can destroy by-value arguments created inside a co_await
        // expression twice.
        std::function<void(ChatStoreThread &)> openStore = [filePath](ChatStoreThread &worker) {
            worker.openStore(filePath);
        };
        auto opening = runOnStoreThread<void>(*thread, &context, std::move(openStore));
        co_await std::move(opening);
    }
    // The constructor is private, which rules out std::make_unique. `directory` and `name` can be
    // moved from because filePath was built before.
    std::unique_ptr<ChatDatabase> database(
        new ChatDatabase(std::move(directory), std::move(name), std::move(thread), std::move(secureStore)));
    // Awaited before the database is handed out, so the caller's first read of the conversations
    // finds no typing state left from an earlier run.
    auto clearing = database->clearStaleComposing();
    co_await std::move(clearing);
    // Not awaited: previews are repaired while the first screens load.
    database->thread_->post([worker = database->thread_.get()] {
        // No coroutine waits for this job, so a std::exception has to end here as a log line.
        try {
            worker->store().backfillLastMessages();
        } catch (const std::exception &error) {
            vexal::Log::current().warning(
                QStringLiteral("[chatstore] preview repair failed: %1").arg(QString::fromUtf8(error.what())));
        }
    });
    co_return database;
}

ChatDatabase::ChatDatabase(QString directory, QString name, std::shared_ptr<ChatStoreThread> thread,
                           std::shared_ptr<SecureStore> secureStore)
    : directory_(std::move(directory)), name_(std::move(name)), thread_(std::move(thread)),
      secureStore_(std::move(secureStore)) {}

// Ending the thread relies on thread_ being the last strong reference, which is why the watch
// handles and the grow function hold weak ones.
ChatDatabase::~ChatDatabase() {
    // Joins the store's thread (after the jobs already queued) while this
    // object can still receive its last results; they are dropped with it.
    thread_.reset();
}

QString ChatDatabase::storeFilePath() const { return QDir(directory_).filePath(storeFileName(name_)); }

QString ChatDatabase::sideFilePath() const { return directory_ + QStringLiteral("/") + name_ + QStringLiteral("_ui.json"); }

// --- conversations ---

QCoro::Task<QList<ChatSession>> ChatDatabase::getAllSessions() {
    return _run([](ChatStore &store) { return store.allSessions(); });
}

ChatWatch ChatDatabase::watchSessions(SessionsObserver observer) {
    // The empty second part of the scope ties the watch to no single conversation; watchMessages
    // puts its chat's JID there.
    return _watch<ChatSession>(
        {ChatCollection::Sessions, std::nullopt}, [](ChatStore &store) { return store.allSessions(); },
        std::move(observer));
}

QCoro::Task<std::optional<ChatSession>> ChatDatabase::getSession(QString jid) {
    // Captured by value, as in the methods below: this is no coroutine itself, so its parameters
    // are gone once it has returned the task, possibly before the job runs.
    return _run([jid = bareJid(jid)](ChatStore &store) { return store.session(jid); });
}

QCoro::Task<> ChatDatabase::upsertSession(ChatSession session) {
    // The address is reduced first because the label on the next line is derived from it, and both
    // must describe the same conversation.
    session.remoteJid = bareJid(session.remoteJid);
    session.displayName = displayLabel(session.displayName, session.remoteJid);
    return _run([session = std::move(session)](ChatStore &store) { store.upsertSession(session); });
}

QCoro::Task<> ChatDatabase::bumpSessionActivity(QString jid, qint64 timestamp, qint64 unreadDelta) {
    return _run([jid = bareJid(jid), timestamp, unreadDelta](ChatStore &store) {
        store.bumpSessionActivity(jid, timestamp, unreadDelta);
    });
}

QCoro::Task<> ChatDatabase::setSessionRead(QString jid) {
    return _run([jid = bareJid(jid)](ChatStore &store) { store.setSessionRead(jid); });
}

QCoro::Task<> ChatDatabase::setSessionState(QString jid, std::optional<QString> state) {
    return _run([jid = bareJid(jid), state = std::move(state)](ChatStore &store) { store.setSessionState(jid, state); });
}

QCoro::Task<> ChatDatabase::setSessionMood(QString jid, std::optional<QString> mood, std::optional<QString> moodText) {
    return _run([jid = bareJid(jid), mood = std::move(mood), moodText = std::move(moodText)](ChatStore &store) {
        store.setSessionMood(jid, mood, moodText);
    });
}

QCoro::Task<> ChatDatabase::setSessionPresence(QString jid, bool online, bool clearStatus, std::optional<QString> show,
                                               std::optional<QString> standardId, std::optional<QString> statusText,
                                               bool xstatusBirthday, std::optional<QString> xstatusDesc,
                                               std::optional<QString> xstatusId) {
    // The default copy takes the remaining parameters by value; references would dangle once the
    // method returns. Inside the job `jid` is the reduced address, not the parameter.
    return _run([=, jid = bareJid(jid)](ChatStore &store) {
        store.setSessionPresence(jid, online, clearStatus, show, standardId, statusText, xstatusBirthday, xstatusDesc,
                                 xstatusId);
    });
}

QCoro::Task<> ChatDatabase::clearStaleComposing() {
    return _run([](ChatStore &store) { store.clearStaleComposing(); });
}

QCoro::Task<> ChatDatabase::backfillLastMessages() {
    return _run([](ChatStore &store) { store.backfillLastMessages(); });
}

QCoro::Task<> ChatDatabase::dedupeSessions() {
    return _run([](ChatStore &store) { store.dedupeSessions(); });
}

QCoro::Task<> ChatDatabase::cleanupSessions(QString ownBareJid) {
    return _run([ownBareJid](ChatStore &store) { store.cleanupSessions(ownBareJid); });
}

QCoro::Task<> ChatDatabase::deleteChat(QString jid) {
    // The time is taken at the call, not when the job gets its turn, so waiting in the queue does
    // not move the deletion mark forward.
    return _run([jid = bareJid(jid), deletedAt = QDateTime::currentMSecsSinceEpoch()](ChatStore &store) {
        store.deleteChat(jid, deletedAt);
    });
}

QCoro::Task<std::optional<qint64>> ChatDatabase::deletionMark(QString jid) {
    return _run([jid = bareJid(jid)](ChatStore &store) { return store.deletionMark(jid); });
}

// --- messages ---

QCoro::Task<std::optional<ChatMessage>> ChatDatabase::getByLocalId(QString localId) {
    return _run([localId](ChatStore &store) { return store.messageByLocalId(localId); });
}

QCoro::Task<std::optional<ChatMessage>> ChatDatabase::getByStanzaId(QString stanzaId) {
    return _run([stanzaId](ChatStore &store) { return store.messageByStanzaId(stanzaId); });
}

QCoro::Task<std::optional<ChatMessage>> ChatDatabase::findPendingOutgoing(QString jid, QString body) {
    return _run([jid = bareJid(jid), body](ChatStore &store) { return store.pendingOutgoing(jid, body); });
}

QCoro::Task<QList<ChatMessage>> ChatDatabase::getSendingMessages() {
    return _run([](ChatStore &store) { return store.sendingMessages(); });
}

QCoro::Task<QList<ChatMessage>> ChatDatabase::getMessages(QString jid) {
    return _run([jid = bareJid(jid)](ChatStore &store) { return store.messages(jid, kMessagePageLimit); });
}

// Keeps one MessageWindow alive through the lambdas that use it. The refresh and `grow` both run
// as work of the store's thread, one after the other, so the window needs no lock and its changes
// are delivered in the order they were made.
MessageWindowWatch ChatDatabase::watchMessages(QString jid, int limit, MessagesObserver observer) {
    // Only ever used on the store's thread, by the refresh and by growing.
    auto window = std::make_shared<MessageWindow>(bareJid(jid), limit);
    auto active = std::make_shared<bool>(true);
    auto deliver = _deliverer<MessageWindowChange>(active, std::move(observer));
    ChatWatch watch = _addWatch({ChatCollection::Messages, window->chatJid()}, std::move(active),
                                [window, deliver](ChatStore &store, const ChatChange *change) {
                                    // No change is given on the first run, right after
                                    // subscribing: the observer then gets the whole window, which
                                    // the later changes build on.
                                    if (!change) {
                                        deliver(window->reload(store));
                                        return;
                                    }
                                    // Null when the commit left this conversation's messages
                                    // alone, for example when it touched only another chat.
                                    const ChatMessagesChange *messages = change->messagesOf(window->chatJid());
                                    if (!messages)
                                        return;
                                    // A commit that only touched messages below the window is not news.
                                    MessageWindowChange followed = window->follow(store, *messages);
                                    if (!followed.isEmpty())
                                        deliver(std::move(followed));
                                });
    std::weak_ptr<ChatStoreThread> weakThread = thread_;
    // Asks for older messages without awaiting them; they reach the same observer as the other
    // changes. Called after the database is gone, it does nothing.
    auto grow = [weakThread, window, deliver](int more) {
        const auto thread = weakThread.lock();
        if (!thread)
            return;
        thread->post([worker = thread.get(), window, deliver, more] {
            try {
                // Delivered without a test for emptiness, unlike a followed commit, so the
                // observer hears of a request that found nothing older too.
                deliver(window->grow(worker->store(), more));
            } catch (const std::exception &error) {
                vexal::Log::current().warning(
                    QStringLiteral("[chatstore] loading older messages failed: %1").arg(QString::fromUtf8(error.what())));
            }
        });
    };
    return MessageWindowWatch(std::move(watch), std::move(grow));
}

QCoro::Task<std::optional<qint64>> ChatDatabase::latestTimestamp(QString jid) {
    return _run([jid](ChatStore &store) { return store.latestTimestamp(jid); });
}

QCoro::Task<> ChatDatabase::markIncomingRead(QString jid) {
    return _run([jid = bareJid(jid)](ChatStore &store) { store.markIncomingRead(jid); });
}

QCoro::Task<> ChatDatabase::upsertMessage(ChatMessage message) {
    message.chatJid = bareJid(message.chatJid);
    return _run([message = std::move(message)](ChatStore &store) { store.upsertMessage(message); });
}

QCoro::Task<bool> ChatDatabase::upsertArchivedMessage(ChatMessage message) {
    message.chatJid = bareJid(message.chatJid);
    return _run([message = std::move(message)](ChatStore &store) { return store.upsertArchivedMessage(message); });
}

QCoro::Task<> ChatDatabase::takeArrivingMessages(QList<ArrivingMessage> messages) {
    // The store compares chatJid text as it stands when it groups messages and looks for
    // duplicates, so each address has to be bare before the batch leaves here.
    for (ArrivingMessage &arriving : messages)
        arriving.message.chatJid = bareJid(arriving.message.chatJid);
    // One time for the whole batch: messages found edited in it get the same edit time.
    return _run([messages = std::move(messages), now = QDateTime::currentMSecsSinceEpoch()](ChatStore &store) {
        store.takeArrivingMessages(messages, now);
    });
}

QCoro::Task<> ChatDatabase::deleteMessage(QString localId) {
    return _run([localId](ChatStore &store) { store.deleteMessage(localId); });
}

// --- keys ---

QCoro::Task<std::optional<PeerKey>> ChatDatabase::getPeerKey(QString jid) {
    return _run([jid = bareJid(jid)](ChatStore &store) { return store.peerKey(jid); });
}

QCoro::Task<> ChatDatabase::savePeerKey(PeerKey key) {
    key.jid = bareJid(key.jid);
    return _run([key = std::move(key)](ChatStore &store) { store.savePeerKey(key); });
}

QCoro::Task<QList<PeerKey>> ChatDatabase::getAllPeerKeys() {
    return _run([](ChatStore &store) { return store.allPeerKeys(); });
}

// Joins two sources: the row comes from the database, the code from _readRecoveryCode, which
// overwrites whatever code the row held. Without a row the secure store is not asked.
QCoro::Task<std::optional<MyKey>> ChatDatabase::getMyKey(QString jid) {
    auto reading = _run([jid = bareJid(jid)](ChatStore &store) { return store.myKey(jid); });
    std::optional<MyKey> key = co_await std::move(reading);
    if (!key)
        co_return std::nullopt;
    auto readingCode = _readRecoveryCode(*key);
    key->recoveryCode = co_await std::move(readingCode);
    co_return key;
}

QCoro::Task<std::optional<QString>> ChatDatabase::_readRecoveryCode(MyKey stored) {
    const QString entry = recoveryCodeKey(stored.jid);
    if (stored.recoveryCode) {
        // A code left in the database file by an older release: keep it in the
        // secure store from now on. The file keeps it until that succeeded.
        try {
            auto writing = secureStore_->write(entry, *stored.recoveryCode);
            co_await std::move(writing);
        } catch (const std::exception &error) {
            vexal::Log::current().warning(QStringLiteral("[chatstore] recovery code stays in the store for now: %1")
                                              .arg(QString::fromUtf8(error.what())));
            co_return stored.recoveryCode;
        }
        // Runs only after the secure store has taken the code, so at no moment is it missing from
        // both places. Passing the code along limits the clearing to the value just copied.
        auto clearing = _run([id = stored.id, code = *stored.recoveryCode](ChatStore &store) {
            store.clearRecoveryCode(id, code);
        });
        co_await std::move(clearing);
        co_return stored.recoveryCode;
    }
    // A secure store that cannot be read costs the caller the code, not the key: getMyKey still
    // answers the row, with recoveryCode empty.
    try {
        auto reading = secureStore_->read(entry);
        co_return co_await std::move(reading);
    } catch (const std::exception &error) {
        vexal::Log::current().warning(
            QStringLiteral("[chatstore] recovery code unreadable: %1").arg(QString::fromUtf8(error.what())));
        co_return std::nullopt;
    }
}

QCoro::Task<> ChatDatabase::saveMyKey(MyKey key) {
    key.jid = bareJid(key.jid);
    // The secret first: when the secure store refuses, nothing is stored.
    if (key.recoveryCode) {
        auto writing = secureStore_->write(recoveryCodeKey(key.jid), *key.recoveryCode);
        co_await std::move(writing);
    }
    // From here on the record carries no code, so the job below has none to hand to the database.
    key.recoveryCode.reset();
    auto saving = _run([key = std::move(key)](ChatStore &store) { store.saveMyKey(key); });
    co_await std::move(saving);
}

// --- side file ---

QCoro::Task<> ChatDatabase::setLastActiveChat(std::optional<QString> jid) {
    LastActiveChatFile file(sideFilePath());
    // On the store's thread: file I/O stays off the event loop, and writes land
    // in the order they were asked for.
    std::function<void(ChatStoreThread &)> job = [file, jid](ChatStoreThread &) {
        if (!file.write(jid))
            vexal::Log::current().warning(QStringLiteral("[chatstore] cannot write %1").arg(file.path()));
    };
    // Calls runOnStoreThread directly because the job needs the thread's order but not the
    // ChatStore that _run would pass.
    auto writing = runOnStoreThread<void>(*thread_, this, std::move(job));
    co_await std::move(writing);
}

// Queued like the writes, so a read asked for after setLastActiveChat sees what that call wrote.
QCoro::Task<std::optional<QString>> ChatDatabase::lastActiveChat() {
    LastActiveChatFile file(sideFilePath());
    std::function<std::optional<QString>(ChatStoreThread &)> job = [file](ChatStoreThread &) { return file.read(); };
    auto reading = runOnStoreThread<std::optional<QString>>(*thread_, this, std::move(job));
    co_return co_await std::move(reading);
}

} // namespace ostrel
