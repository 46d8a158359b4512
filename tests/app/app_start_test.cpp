/*
 * Starts the built application as a separate process and judges it from outside, by its exit code,
 * its error output and the picture it writes. Both tests run it on Qt's offscreen platform, so no
 * display is needed.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

QProcessEnvironment offscreenEnvironment() {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    return environment;
}

TEST(AppStart, ScreenshotRendersTheMainWindowAndExits) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("first-frame.png");

    QProcess app;
    app.setProcessEnvironment(offscreenEnvironment());
    app.start(OSTREL_EXECUTABLE, {"--screenshot", path});
    // Also false when the program could not be started at all.
    ASSERT_TRUE(app.waitForFinished(30000)) << "ostrel did not exit";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();

    const QImage image(path);
    // A null image means the file is missing or unreadable, so the size and colour checks would be
    // pointless.
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 360);
    // The window background is the dark theme's app background.
    EXPECT_EQ(image.pixelColor(2, 2).name(), "#0b1220");
}

TEST(AppStart, UnknownOptionIsAClearError) {
    QProcess app;
    app.setProcessEnvironment(offscreenEnvironment());
    app.start(OSTREL_EXECUTABLE, {"--no-such-option"});
    ASSERT_TRUE(app.waitForFinished(30000));
    EXPECT_EQ(app.exitCode(), 2);
    EXPECT_NE(app.readAllStandardError().indexOf("no-such-option"), -1);
}

} // namespace
