// An account's messaging objects as the app builds them; nothing here
// touches the network.
#include "account_stack.h"

#include "data/local/chat_database.h"
#include "data/local/in_memory_secure_store.h"
#include "data/network/silent_notifier.h"

#include "run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::runTask;

const QString kOwnJid = QStringLiteral("me@example.org");

std::unique_ptr<AccountStack> openStack(const QString &folder, Notifier *notifier) {
    return runTask(AccountStack::open(AccountStackSetup{
                       .dataDir = folder,
                       .credentials = {.jid = kOwnJid, .password = QStringLiteral("pw"),
                                       .host = QStringLiteral("example.org"), .recoveryCode = QStringLiteral(" ")},
                       .secureStore = std::make_shared<InMemorySecureStore>(),
                       .notifier = notifier}),
                   10s);
}

// The service works on the store in the account's folder, and the
// platform's notifier is the one the stack hands on (a stand-in without one).
TEST(AccountStackTest, TheObjectsShareTheFoldersStoreAndThePlatformsNotifier) {
    SilentNotifier platformNotifier;
    for (Notifier *given : {static_cast<Notifier *>(&platformNotifier), static_cast<Notifier *>(nullptr)}) {
        SCOPED_TRACE(given ? "a platform notifier" : "none");
        QTemporaryDir folder;
        auto stack = openStack(folder.path(), given);
        EXPECT_TRUE(stack->database().storeFilePath().startsWith(folder.path() + u'/'));
        EXPECT_EQ(stack->dataDir(), folder.path());
        EXPECT_EQ(stack->service().ownBareJid(), kOwnJid);
        if (given)
            EXPECT_EQ(&stack->notifier(), given);
        runTask(stack->stop(), 10s);
    }
}

} // namespace
} // namespace ostrel
