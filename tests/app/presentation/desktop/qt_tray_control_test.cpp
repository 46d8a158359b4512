#include "presentation/desktop/qt_tray_control.h"

#include "presentation/desktop/desktop_integration.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(QtTrayControl, TheMenuReportsTheChosenEntryByKey) {
    QtTrayControl tray(QStringLiteral(":/no/such/tray_icon.png"));
    QStringList chosen;
    tray.setListener({.itemChosen = [&](const QString &key) { chosen << key; }, .activated = {}});
    ASSERT_TRUE(tray.setMenu(DesktopIntegration::trayMenu()));

    const QList<QAction *> actions = tray.menu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Show Ostrel"));
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Quit Ostrel"));
    actions[2]->trigger();
    actions[0]->trigger();
    EXPECT_EQ(chosen, QStringList({QStringLiteral("quit"), QStringLiteral("show")}));
}

} // namespace
} // namespace ostrel
