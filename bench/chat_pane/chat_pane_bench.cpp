// The chat pane over a long history, in a real window on a real display:
// the time from a click on a conversation to the frame that shows its
// messages, the time each frame takes while the conversation scrolls at a
// steady speed, the resident memory after scrolling through all of it and
// after closing it, and the time from an incoming message being stored to the
// frame that shows it. The chat controller runs over a filled store and an
// idle messaging service, so only the client's own path is measured.
//
//   chat_pane_bench [--messages N] [--big N] [--conversations N]
//
// Run under a display with software rendering (the target's wrapper script
// starts Xvfb). Prints a Markdown table.

#include "idle_conversation_service.h"
#include "run_task.h"
#include "seeded_history.h"

#include "data/local/chat_address.h"
#include "data/local/chat_database.h"
#include "data/local/in_memory_secure_store.h"
#include "data/network/presence_prefs.h"
#include "data/network/silent_notifier.h"
#include "ostrel_app.h"
#include "presentation/chat_bloc.h"
#include "presentation/models/chat_view_model.h"
#include "presentation/qml_types.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

// Refers to the plugin by name so that a statically linked QML module is kept by the linker and
// registered at startup.
Q_IMPORT_QML_PLUGIN(OstrelPlugin)

namespace {

using namespace std::chrono_literals;
using ostrel::ChatViewModel;

const QString kOwnJid = QStringLiteral("alice@localhost");

// Reads the resident set of this process from Linux's /proc, where the line gives kilobytes:
// "VmRSS: 204800 kB" loses its label, is cut at the space and divided by 1024, which gives 200.
// The result is 0 where the file or the line is missing.
double residentMB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Nearest-rank percentile on a sorted copy, so the caller's order is kept. For 5 values a p of 50
// gives ceil(2.5) - 1 = 2, the third smallest, and a p of 100 gives the last index, the maximum.
// An empty set gives 0.
double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = std::min(values.size() - 1, std::size_t(std::ceil(p / 100.0 * double(values.size())) - 1));
    return values[index];
}

// Runs the event loop until `done` holds; false when `limit` passes first.
bool runUntil(const std::function<bool()> &done, std::chrono::milliseconds limit) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested between rounds of event processing and ahead of the limit, so one
    // that comes true in the last round still counts.
    while (!done()) {
        if (timer.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Keeps the event loop turning for the given time, so that queued work can finish before the next
// measurement. The limit is a second longer than the wait itself, so normally the condition ends
// it.
void settle(std::chrono::milliseconds time) {
    QElapsedTimer timer;
    timer.start();
    runUntil([&] { return timer.elapsed() >= time.count(); }, time + 1s);
}

// Depth-first search that tries the item before its children, so the first match in tree order
// wins. childItems() follows visual parents, which is how items created by a view can be reached
// from the window's content item.
QQuickItem *findItem(QQuickItem *item, const std::function<bool(QQuickItem *)> &match) {
    if (!item)
        return nullptr;
    if (match(item))
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findItem(child, match))
            return found;
    return nullptr;
}

// Times frames: from a mark set before a change to the frame that shows it.
class FrameClock : public QObject {
public:
    // One monotonic timer serves now() and lastSwap(), so the two can be subtracted; both are in
    // nanoseconds. Naming this as the context makes the handler run in the clock's own thread even
    // when Qt renders in another. The swap time is stored before the action runs, so the action
    // finds its own frame in lastSwap().
    explicit FrameClock(QQuickWindow *window) {
        timer_.start();
        connect(window, &QQuickWindow::frameSwapped, this, [this] {
            ++frames_;
            lastSwap_ = timer_.nsecsElapsed();
            if (onSwap_)
                onSwap_();
        });
    }
    qint64 now() const { return timer_.nsecsElapsed(); }
    qint64 frames() const { return frames_; }
    qint64 lastSwap() const { return lastSwap_; }
    // Replaces the previous action; an empty function switches it off. The actions set in main
    // capture locals by reference, so each must be cleared before those locals go out of scope.
    void onSwap(std::function<void()> action) { onSwap_ = std::move(action); }

private:
    QElapsedTimer timer_;
    qint64 frames_ = 0;
    qint64 lastSwap_ = 0;
    std::function<void()> onSwap_;
};

struct Row {
    QString what;
    QString value;
};

} // namespace

// The measurements depend on their order: both scrolls start from where the view stands, and the
// arrivals need the long conversation opened again after the memory figures closed it. Exit code 2
// means unusable sizes, 1 that the window, its rows or the message list did not come up.
int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption total(QStringLiteral("messages"), QStringLiteral("All messages (100000)."),
                                   QStringLiteral("N"), QStringLiteral("100000"));
    const QCommandLineOption big(QStringLiteral("big"), QStringLiteral("Messages of the long conversation (20000)."),
                                 QStringLiteral("N"), QStringLiteral("20000"));
    const QCommandLineOption conversations(QStringLiteral("conversations"), QStringLiteral("Conversations (200)."),
                                           QStringLiteral("N"), QStringLiteral("200"));
    const QCommandLineOption openOnly(QStringLiteral("open-only"),
                                      QStringLiteral("Only open the conversation, 20 times (for profiling)."));
    parser.addOptions({total, big, conversations, openOnly});
    parser.process(app);
    const int allMessages = parser.value(total).toInt();
    const int bigMessages = parser.value(big).toInt();
    const int conversationCount = parser.value(conversations).toInt();
    QTextStream out(stdout);
    QTextStream err(stderr);
    // The long conversation takes bigMessages and each of the others needs at least one: 20000 and
    // 200 call for 20199 in all. Two conversations as the minimum also keep the divisor below
    // above zero. Text that is not a number parses as 0 and is turned away here too.
    if (conversationCount < 2 || bigMessages < 1 || allMessages < bigMessages + conversationCount - 1) {
        err << "[chat_pane_bench] needs at least two conversations and enough messages for them\n";
        return 2;
    }

    QTemporaryDir dataDir;
    ostrel::bench::SeededHistory history;
    history.ownJid = kOwnJid;
    history.dataDir = dataDir.path();
    history.conversations = conversationCount;
    // Integer division drops the remainder: the defaults give (100000 - 20000) / 199 = 402 each,
    // which makes 20000 + 199 * 402 = 99998 messages. The table therefore prints what seedHistory
    // returns and not the number asked for.
    const int others = (allMessages - bigMessages) / (conversationCount - 1);
    history.messagesOf = [&](int index) { return index == 0 ? bigMessages : others; };
    // Runs before the database is opened on the same directory, so the controller finds a filled
    // store from the start.
    const qint64 seeded = ostrel::bench::seedHistory(history);
    const QString bigChat = ostrel::bench::seededPeer(0);

    // One account's objects, as the session builds them, without a network.
    auto secrets = std::make_shared<ostrel::InMemorySecureStore>();
    auto database = ostrel::testing::runTask(
        ostrel::ChatDatabase::open(dataDir.path(), ostrel::dbNameForJid(kOwnJid), secrets), 60s);
    ostrel::bench::IdleConversationService service(kOwnJid);
    ostrel::PresenceStore presence(*secrets, [](const QString &) {});
    ostrel::SilentNotifier notifier;
    ostrel::ChatBloc controller(nullptr, *database, service, presence, notifier);

    ostrel::OstrelAppSetup setup;
    setup.dataDir = dataDir.path();
    setup.serviceDomain = QStringLiteral("localhost");
    setup.secureStore = secrets;
    ostrel::OstrelApp root(std::move(setup));
    auto viewModel = std::make_unique<ChatViewModel>(ChatViewModel::Services{
        .dispatch = [&controller](ostrel::ChatEvent event) { controller.dispatch(std::move(event)); },
        .closeChat = [&controller] { controller._closeChat(); },
    });
    // showChat takes over the owning pointer below; this plain one serves the rest of main.
    ChatViewModel *view = viewModel.get();
    // Handing over the present state first means the view does not rely on the stream repeating it
    // to a new listener.
    view->setState(controller.state());
    auto following = controller.stream().listen([view](const ostrel::ChatState &state) { view->setState(state); });
    root.showChat(std::move(viewModel));

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    // QML resolves type names while it loads a document, so both registrations come before load().
    ostrel::registerQmlTypes(engine);
    qmlRegisterSingletonInstance(ostrel::kCoreQmlUri, 1, 0, "App", &root);
    engine.load(QUrl(QStringLiteral("qrc:/Ostrel/Main.qml")));
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window) {
        err << "[chat_pane_bench] the main window did not load\n";
        return 1;
    }
    window->resize(1100, 720);
    window->show();
    FrameClock clock(window);
    // Rows in the model are not enough: at least one frame must have been swapped as well, so a
    // display that draws nothing ends here with an error and not in the figures.
    if (!runUntil([&] { return view->conversations()->rowCount() >= conversationCount && clock.frames() > 0; }, 60s)) {
        err << "[chat_pane_bench] the conversation list never showed " << conversationCount << " rows (it shows "
            << view->conversations()->rowCount() << ", " << clock.frames() << " frames)\n";
        return 1;
    }
    settle(1s);
    const double startMB = residentMB();
    std::vector<Row> rows;
    rows.push_back({QStringLiteral("store"), QStringLiteral("%1 messages in %2 conversations; the open one has %3")
                                                 .arg(seeded).arg(conversationCount).arg(bigMessages)});
    rows.push_back({QStringLiteral("resident memory, conversation list shown"), QString::number(startMB, 'f', 0) + " MB"});

    // A click on the long conversation's tile.
    QQuickItem *tile = findItem(window->contentItem(), [&](QQuickItem *item) {
        return item->property("jid").toString() == bigChat && item->isVisible() && item->width() > 100;
    });
    std::vector<double> loadMs; // from the click to the rows in the model
    // Returns the milliseconds from the click to the first swap with rows in the model, or -1 if
    // none comes within 30 seconds. As a side effect it adds the time to the model's reset to
    // loadMs.
    const auto openBigChat = [&]() -> double {
        const qint64 clicked = clock.now();
        if (tile) {
            const QPointF centre = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2));
            QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        } else {
            view->selectChat(bigChat);
        }
        qint64 shown = 0;
        // Like shown, 0 stands for "not yet". If no reset is seen, no load time is recorded, so
        // loadMs can hold fewer values than opens.
        qint64 rowsReady = 0;
        const auto ready = QObject::connect(view->messages(), &QAbstractItemModel::modelReset, [&] {
            if (!rowsReady)
                rowsReady = clock.now();
        });
        clock.onSwap([&] {
            if (!shown && view->messages()->rowCount() > 0)
                shown = clock.lastSwap();
        });
        runUntil([&] { return shown != 0; }, 30s);
        clock.onSwap({});
        QObject::disconnect(ready);
        if (rowsReady)
            loadMs.push_back(double(rowsReady - clicked) / 1e6);
        return shown ? double(shown - clicked) / 1e6 : -1;
    };
    std::vector<double> opens;
    const int openings = parser.isSet(openOnly) ? 20 : 5;
    for (int i = 0; i < openings; ++i) {
        opens.push_back(openBigChat());
        settle(400ms);
        // Closed after each opening but the last, so that the next click opens it afresh; the last
        // one stays open for the scrolling below.
        if (i < openings - 1) {
            view->closeChat();
            settle(400ms);
        }
    }
    rows.push_back({QStringLiteral("click on the tile → frame with its messages (median of %1%2)")
                        .arg(openings)
                        .arg(tile ? "" : ", selected by call: no tile found"),
                    QString::number(percentile(opens, 50), 'f', 1) + " ms"});
    rows.push_back({QStringLiteral("… of which the click to the rows in the list model (median)"),
                    QString::number(percentile(loadMs, 50), 'f', 1) + " ms"});

    if (parser.isSet(openOnly)) {
        for (const Row &row : rows)
            out << "| " << row.what << " | " << row.value << " |\n";
        return 0;
    }

    // Scrolling towards the oldest message at a steady speed.
    auto *list = findItem(window->contentItem(), [&](QQuickItem *item) {
        return item->inherits("QQuickListView") && item->property("model").value<QObject *>() == view->messages();
    });
    if (!list) {
        err << "[chat_pane_bench] no list over the conversation's messages\n";
        return 1;
    }
    // Drives the list from the frame callback: each swap puts contentY where the elapsed time says
    // it belongs and asks for another frame. A slow frame thus causes a longer jump and not a
    // slower scroll: at 3000 px/s the list stands 60 px above startY after 20 ms and 300 px above
    // it after 100 ms.
    const auto scroll = [&](double pixelsPerSecond, std::chrono::milliseconds limit, bool untilOldest) {
        std::vector<double> frameMs;
        qint64 mark = 0;
        const qint64 start = clock.now();
        const double startY = list->property("contentY").toDouble();
        clock.onSwap([&] {
            // The first swap has no earlier step to be timed from and only leads to the mark being
            // set. Later values run from just before contentY changes to the following swap, so
            // the work that the change causes lies inside them.
            if (mark)
                frameMs.push_back(double(clock.lastSwap() - mark) / 1e6);
            const double seconds = double(clock.now() - start) / 1e9;
            // Older rows joining the list can move originY, so the top is read again on each
            // frame; max() keeps the target from passing it.
            const double top = list->property("originY").toDouble() - list->property("topMargin").toDouble();
            const double target = std::max(top, startY - pixelsPerSecond * seconds);
            mark = clock.now();
            list->setProperty("contentY", target);
            window->update();
        });
        // An idle window need not draw, so one frame is requested to set the callback going; from
        // then on each frame requests its successor.
        window->update();
        // At the top with nothing more arriving for a while: the oldest message is shown.
        int rowsAtTop = -1;
        qint64 topSince = 0;
        runUntil([&] {
            // rowsAtTop is the row count seen at the top, or -1 elsewhere. Being away from the top
            // or a changed count restarts topSince, so a short stop while older rows load does not
            // pass for the end: it takes 1.5 s at the top with the same count.
            const int rowCount = view->messages()->rowCount();
            if (!list->property("atYBeginning").toBool() || rowCount != rowsAtTop) {
                rowsAtTop = list->property("atYBeginning").toBool() ? rowCount : -1;
                topSince = clock.now();
            }
            const bool oldest = rowsAtTop >= 0 && clock.now() - topSince > 1'500'000'000;
            // Without untilOldest only the time ends the scroll. The 5 s added to the outer limit
            // leave this test to decide first.
            return (untilOldest && oldest) || clock.now() - start > std::chrono::nanoseconds(limit).count();
        }, limit + 5s);
        clock.onSwap({});
        return frameMs;
    };
    const std::vector<double> steady = scroll(3000, 10s, false);
    rows.push_back({QStringLiteral("frame time, scrolling at 3000 px/s for 10 s: median / p99 / max (%1 frames)")
                        .arg(steady.size()),
                    QStringLiteral("%1 / %2 / %3 ms")
                        .arg(percentile(steady, 50), 0, 'f', 1)
                        .arg(percentile(steady, 99), 0, 'f', 1)
                        .arg(percentile(steady, 100), 0, 'f', 1)});
    // The seconds printed for this pass include the 1.5 s that the scroll waits at the top before
    // it counts as finished.
    QElapsedTimer through;
    through.start();
    const std::vector<double> fast = scroll(60000, 600s, true);
    rows.push_back({QStringLiteral("frame time, on to the oldest at 60000 px/s: median / p99 (%1 frames, %2 s)")
                        .arg(fast.size())
                        .arg(through.elapsed() / 1000.0, 0, 'f', 1),
                    QStringLiteral("%1 / %2 ms").arg(percentile(fast, 50), 0, 'f', 1).arg(percentile(fast, 99), 0, 'f', 1)});
    rows.push_back({QStringLiteral("rows loaded after scrolling through"), QString::number(view->messages()->rowCount())});
    settle(1s);
    rows.push_back({QStringLiteral("resident memory after scrolling through it"), QString::number(residentMB(), 'f', 0) + " MB"});
    view->closeChat();
    settle(1s);
    // Objects owned by the script engine are freed only when it collects, so a collection is
    // forced. The waits of 1 s and 2 s around it make up the 3 s named in the row.
    engine.collectGarbage();
    settle(2s);
    rows.push_back({QStringLiteral("resident memory 3 s after closing it (one script garbage collection in between)"), QString::number(residentMB(), 'f', 0) + " MB"});

    // Messages arriving in the open conversation: stored as the service
    // stores a received message, then drawn.
    openBigChat();
    settle(500ms);
    std::vector<double> arrivals;
    for (int i = 0; i < 15; ++i) {
        ostrel::ChatMessage incoming;
        incoming.localId = QStringLiteral("bench-incoming-%1").arg(i);
        incoming.stanzaId = incoming.localId;
        incoming.chatJid = bigChat;
        incoming.fromJid = bigChat;
        incoming.toJid = kOwnJid;
        incoming.body = QStringLiteral("arrival %1").arg(i);
        incoming.timestamp = QDateTime::currentMSecsSinceEpoch();
        incoming.deliveryStatus = 1;
        // Taken before the write starts, so each figure spans the database write, the change
        // reaching the model and the frame.
        const qint64 stored = clock.now();
        qint64 shown = 0;
        clock.onSwap([&] {
            // The newest message is expected at row 0. Its body differs for each i, so a frame
            // drawn for another reason, or still showing the previous arrival, is not taken for
            // this one.
            if (!shown && view->messages()->rowCount() > 0 &&
                view->messages()->data(view->messages()->index(0), ostrel::MessageListModel::TextRole).toString() ==
                    incoming.body)
                shown = clock.lastSwap();
        });
        auto storing = database->upsertMessage(incoming);
        ostrel::testing::runTask(std::move(storing), 10s);
        runUntil([&] { return shown != 0; }, 10s);
        clock.onSwap({});
        // A message not shown within 10 seconds adds no value, and the count printed in the row
        // then falls below 15.
        if (shown)
            arrivals.push_back(double(shown - stored) / 1e6);
        settle(300ms);
    }
    rows.push_back({QStringLiteral("incoming message stored → frame that shows it (median / max of %1)").arg(arrivals.size()),
                    QStringLiteral("%1 / %2 ms").arg(percentile(arrivals, 50), 0, 'f', 1).arg(percentile(arrivals, 100), 0, 'f', 1)});

    out << "| measure | value |\n|---|---|\n";
    for (const Row &row : rows)
        out << "| " << row.what << " | " << row.value << " |\n";
    out.flush();
    // Lets go of the subscription before main's objects are destroyed, as its callback holds a
    // plain pointer to the view model.
    following = {};
    return 0;
}
