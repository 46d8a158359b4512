# The Debian package, ostrel_<version>_<arch>.deb, built by CPack:
#   cmake --build build --target package     (or: cd build && cpack)
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "ostrel")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Ostrel developers")
set(CPACK_PACKAGE_CONTACT "${OSTREL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop XMPP messenger")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
# Only the programs' own install rules: no test or third-party targets.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Ostrel;ALL;/")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${OSTREL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "net")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${OSTREL_WEB_NAME}/")
# The synopsis is CPACK_PACKAGE_DESCRIPTION_SUMMARY; this is the extended part.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Ostrel is a messenger for XMPP accounts. It keeps one secure connection
(XMPP over WebSocket, TLS), shows your conversations, sends and receives
messages, pictures, files and voice messages, keeps every conversation in
a local store and encrypts end to end with OpenPGP.
.
The package holds the desktop client and ostrel-cli, the same client
without a window for scripts.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The libraries the programs and the native libraries link, found by
# dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the program loads at run time, which dpkg-shlibdeps cannot see: the
# QML modules the views import, the Qt plugins for pictures (the SVG one comes
# with libqt6svg6, which the program links), the Secret Service client library
# QtKeychain talks through, and the certificates TLS checks against.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, \
qml6-module-qtquick-layouts, qml6-module-qtquick-shapes, qml6-module-qtquick-window, \
qml6-module-qtqml-workerscript, qml6-module-qtmultimedia, qt6-image-formats-plugins, \
libsecret-1-0, ca-certificates")
# A keyring QtKeychain can talk to keeps the account between runs (without
# one the account is used for that run only): a Secret Service or KWallet;
# the theme's fonts and the emoji font; the Wayland platform plugin.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "gnome-keyring | kwalletmanager | keepassxc, fonts-inter, fonts-jetbrains-mono, fonts-noto-color-emoji, qt6-wayland")

include(CPack)
