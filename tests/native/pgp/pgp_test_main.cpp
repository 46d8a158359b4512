// The OpenPGP library stands alone, so its tests do not pull in the XMPP
// library through the shared test main; gpg runs through QProcess, which
// wants an application object.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
