# Installs the build into a scratch prefix and checks that every file lands
# where the client and the desktop look for it: the programs in bin/, the two
# native libraries in the client's private folder (PRIVATE_LIBDIR, relative to
# the prefix), the desktop entry, AppStream metadata and icons below share/.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DPRIVATE_LIBDIR=... -DAPP_ID=... -P check_install_layout.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(expected
  bin/ostrel
  bin/ostrel-cli
  ${PRIVATE_LIBDIR}/libostrel_pgp.so
  ${PRIVATE_LIBDIR}/libvexal_transport.so
  share/applications/${APP_ID}.desktop
  share/metainfo/${APP_ID}.metainfo.xml
  share/man/man1/ostrel.1.gz
  share/man/man1/ostrel-cli.1.gz
  share/doc/ostrel/copyright)
foreach(size 16 22 24 32 48 64 128 256 512)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/ostrel.png)
endforeach()
foreach(path IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "missing after install: ${path}")
  endif()
endforeach()
# Nothing of ours in the public library folders: the libraries are private.
file(GLOB public "${PREFIX}/lib/*.so" "${PREFIX}/lib/*/*.so" "${PREFIX}/lib64/*.so")
if(public)
  message(FATAL_ERROR "libraries in a public library folder: ${public}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
