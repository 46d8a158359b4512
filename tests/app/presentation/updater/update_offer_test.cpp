/*
 * Checks how a release reported by the updater becomes an offer with a title, a text and up to two
 * pages to open. SampleUpdater plays the source: its reports reach the offer once setUpdater() has
 * joined the two, and the offer answers with its offered signal and a new text. Pages go to a
 * callback handed to the constructor, here one that records the address, so no browser starts.
 */
#include "presentation/updater/update_offer.h"
#include "services/updater/sample_updater.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

AppcastItem releaseOf(const QString &version, const QString &notes, const QString &page) {
    AppcastItem item;
    item.version = version;
    item.releaseNotesLink = QUrl(notes);
    item.link = QUrl(page);
    return item;
}

class UpdateOfferTest : public ::testing::Test {
protected:
    UpdateOfferTest()
        : offer_(
              [this](const QUrl &url) {
                  opened_ << url;
                  return true;
              },
              QStringLiteral("1.4.0")) {
        offer_.setUpdater(&updater_);
    }

    // Members are destroyed in reverse order, so offer_ goes first, while the updater it was given
    // and the list its callback writes to still exist.
    SampleUpdater updater_;
    QList<QUrl> opened_;
    UpdateOffer offer_;
};

TEST_F(UpdateOfferTest, OffersEachReleaseOnceARun) {
    QSignalSpy offered(&offer_, &UpdateOffer::offered);

    updater_.reportRelease(QStringLiteral("1.5.0"));
    // The repeat of 1.5.0 adds no second signal; the new version 1.6.0 below does.
    updater_.reportRelease(QStringLiteral("1.5.0"));

    EXPECT_EQ(offered.count(), 1);
    EXPECT_EQ(offer_.title(), "Update available");
    EXPECT_EQ(offer_.text(), "Version 1.5.0 is available (you have 1.4.0)");
    EXPECT_TRUE(offer_.hasReleaseNotes());
    EXPECT_TRUE(offer_.hasDownloadPage());

    updater_.reportRelease(QStringLiteral("1.6.0"));
    EXPECT_EQ(offered.count(), 2);
    EXPECT_EQ(offer_.text(), "Version 1.6.0 is available (you have 1.4.0)");
    EXPECT_TRUE(opened_.isEmpty());
}

TEST_F(UpdateOfferTest, ShowsTheShortVersionWhenTheFeedHasOne) {
    AppcastItem item = releaseOf("150", "https://ostrel.chat/notes", "https://ostrel.chat/download");
    item.shortVersionString = QStringLiteral("1.5");
    updater_.reportUpdateFound(item);
    EXPECT_EQ(offer_.text(), "Version 1.5 is available (you have 1.4.0)");
}

TEST_F(UpdateOfferTest, OpensOnlyHttpsPagesOnRequest) {
    updater_.reportUpdateFound(
        releaseOf("1.5.0", "https://ostrel.chat/releases/1.5.0", "https://ostrel.chat/download"));
    offer_.openReleaseNotes();
    offer_.openDownloadPage();
    EXPECT_EQ(opened_, QList<QUrl>({QUrl("https://ostrel.chat/releases/1.5.0"), QUrl("https://ostrel.chat/download")}));

    // Clearing the record lets the second half prove that nothing is opened. It uses a new
    // version, as a repeat of 1.5.0 would not be offered again.
    opened_.clear();
    updater_.reportUpdateFound(releaseOf("1.6.0", "http://ostrel.chat/releases/1.6.0", "file:///usr/bin/xterm"));
    EXPECT_FALSE(offer_.hasReleaseNotes());
    EXPECT_FALSE(offer_.hasDownloadPage());
    offer_.openReleaseNotes();
    offer_.openDownloadPage();
    EXPECT_TRUE(opened_.isEmpty());
}

TEST(UpdateOfferUrls, OnlyAbsoluteHttpsAddressesAreSafe) {
    const struct {
        const char *url;
        bool safe;
    } cases[] = {
        {"https://ostrel.chat/download", true},
        {"HTTPS://ostrel.chat/notes?v=1.5", true},
        {"http://ostrel.chat/download", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"smb://host/share", false},
        {"/download", false},
        {"https:///no-host", false},
        {"", false},
    };
    for (const auto &testCase : cases)
        EXPECT_EQ(UpdateOffer::isSafeToOpen(QUrl(QString::fromUtf8(testCase.url))), testCase.safe) << testCase.url;
}

} // namespace
} // namespace ostrel
