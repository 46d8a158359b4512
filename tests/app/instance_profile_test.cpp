/*
 * Checks how a profile name is picked from the arguments or the environment, which folder it leads
 * to, and which names are refused because they would change the path.
 */
#include "instance_profile.h"

#include <gtest/gtest.h>

#include <optional>

namespace ostrel {
namespace {

TEST(InstanceProfileTest, TheFirstMatchingArgumentOrElseTheEnvironmentNamesTheProfile) {
    struct Case {
        QStringList arguments;
        std::optional<QString> environment;
        QString expected;
    };
    // The first matching argument decides, so "home" beats the later "work". An empty
    // "--instance=" is still a match and hides the environment value, and "x-instance=work" does
    // not count because the match starts at the beginning of the argument.
    const std::vector<Case> cases{
        {{"--instance=work"}, std::nullopt, "work"},
        {{"instance=work"}, std::nullopt, "work"},
        {{"--verbose", "instance=home", "--instance=work"}, std::nullopt, "home"},
        {{"--instance="}, QStringLiteral("env"), ""},
        {{}, QStringLiteral("env"), "env"},
        {{"--other=1"}, std::nullopt, ""},
        {{"x-instance=work"}, std::nullopt, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(InstanceProfile::nameFrom(c.arguments, c.environment), c.expected)
            << c.arguments.join(' ').toStdString();
}

TEST(InstanceProfileTest, AProfileHasItsOwnFolderBelowTheDataFolder) {
    // An empty name is the default instance and keeps the data folder itself.
    EXPECT_EQ(InstanceProfile::dataDirFor("/data/Ostrel", ""), "/data/Ostrel");
    EXPECT_EQ(InstanceProfile::dataDirFor("/data/Ostrel", "work"), "/data/Ostrel/instances/work");
}

TEST(InstanceProfileTest, NamesThatWouldLeaveTheInstancesFolderAreRefused) {
    for (const QString name : {"work", "my-profile_2", "Работа"})
        EXPECT_TRUE(InstanceProfile::isUsableName(name)) << name.toStdString();
    // Both kinds of slash are refused, as are the two dot names, since the name becomes one folder
    // below "instances".
    for (const QString name : {"..", ".", "../../etc", "a/b", "a\\b"})
        EXPECT_FALSE(InstanceProfile::isUsableName(name)) << name.toStdString();
}

} // namespace
} // namespace ostrel
