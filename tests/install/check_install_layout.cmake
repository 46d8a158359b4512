# Installs the build into a scratch prefix and checks that the native
# libraries land where the client looks for them: <prefix>/lib beside <prefix>/bin.
#   cmake -DBUILD_DIR=... -DPREFIX=... -P check_install_layout.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(path bin/ostrel bin/ostrel-cli lib/libostrel_pgp.so lib/libvexal_transport.so)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "missing after install: ${path}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
