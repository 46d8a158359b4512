/*
 * Supplies deployment settings from built-in constants, most of which an environment variable can
 * replace at run time; the version has no such override.
 */
#include "build_settings.h"

#include "ostrel/build_config.h"

#include <QtGlobal>

namespace ostrel {
namespace {

QString overridable(const char *variable, const char *builtIn) {
    // An unset variable reads as empty, so unset, empty and blank values such as two spaces all
    // give the built-in.
    const QString value = qEnvironmentVariable(variable).trimmed();
    return value.isEmpty() ? QString::fromUtf8(builtIn) : value;
}

} // namespace

QString BuildSettings::serviceDomain() { return overridable("OSTREL_SERVICE_DOMAIN", build_config::kServiceDomain); }
QString BuildSettings::uploadService() { return overridable("OSTREL_UPLOAD_SERVICE", build_config::kUploadService); }
QString BuildSettings::appcastUrl() { return overridable("OSTREL_APPCAST_URL", build_config::kAppcastUrl); }
QString BuildSettings::webName() { return overridable("OSTREL_WEB_NAME", build_config::kWebName); }
QString BuildSettings::version() { return QString::fromUtf8(build_config::kVersion); }

} // namespace ostrel
