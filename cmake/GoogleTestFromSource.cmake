# The cross build has no GoogleTest for its target, so it builds Debian's googletest sources
# with the project's compiler; its own CMake offers the same GTest:: names as find_package.
set(TARVELIN_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${TARVELIN_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

foreach(lib gtest gtest_main gmock gmock_main)
  # Not our code: the project's warning flags (and -Werror) stay out of it.
  set_target_properties(${lib} PROPERTIES COMPILE_OPTIONS "-w")
endforeach()

# Listing the tests means running the .exe under Wine: do it when ctest runs, not at build time,
# so building needs no Wine prefix.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
