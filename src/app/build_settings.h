#pragma once

#include <QString>

namespace ostrel {

// Settings fixed at build time. Each can be overridden at run time by an
// environment variable, so tests and the demo can point the client at a
// local server.
class BuildSettings {
public:
    static QString serviceDomain(); // OSTREL_SERVICE_DOMAIN
    static QString uploadService(); // OSTREL_UPLOAD_SERVICE
    static QString appcastUrl();    // OSTREL_APPCAST_URL
    static QString webName();       // OSTREL_WEB_NAME
    static QString version();
};

} // namespace ostrel
