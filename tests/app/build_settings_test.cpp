/*
 * Checks that settings read from the environment win over the values built into the program, and
 * that a blank variable counts as unset. `ScopedEnvironment` changes the variables for one block,
 * so the tests leave the process environment as they found it.
 */
#include "build_settings.h"

#include "ostrel/build_config.h"

#include <gtest/gtest.h>

#include <QtGlobal>

namespace {

// Sets an environment variable for one scope and restores it afterwards.
class ScopedEnvironment {
public:
    // The old state is read in the initialiser list, before the body overwrites it. The name is
    // kept as a bare pointer, so pass a literal.
    ScopedEnvironment(const char *name, const QByteArray &value)
        : name_(name), hadValue_(qEnvironmentVariableIsSet(name)), previous_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnvironment() {
        // `qgetenv` gives an empty array for an unset variable too, hence the separate flag.
        if (hadValue_)
            qputenv(name_, previous_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    bool hadValue_;
    QByteArray previous_;
};

using ostrel::BuildSettings;

TEST(BuildSettings, EnvironmentOverridesTheBuiltInValue) {
    {
        ScopedEnvironment domain("OSTREL_SERVICE_DOMAIN", "localhost");
        ScopedEnvironment upload("OSTREL_UPLOAD_SERVICE", "upload.localhost");
        ScopedEnvironment feed("OSTREL_APPCAST_URL", "https://127.0.0.1/appcast.xml");
        ScopedEnvironment web("OSTREL_WEB_NAME", "Local Ostrel");
        EXPECT_EQ(BuildSettings::serviceDomain(), "localhost");
        EXPECT_EQ(BuildSettings::uploadService(), "upload.localhost");
        EXPECT_EQ(BuildSettings::appcastUrl(), "https://127.0.0.1/appcast.xml");
        EXPECT_EQ(BuildSettings::webName(), "Local Ostrel");
    }
    {
        ScopedEnvironment blank("OSTREL_SERVICE_DOMAIN", "  ");
        EXPECT_EQ(BuildSettings::serviceDomain(), QString::fromUtf8(ostrel::build_config::kServiceDomain));
    }
}

} // namespace
