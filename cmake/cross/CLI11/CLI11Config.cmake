# CLI11 for the cross build. It is header-only, so Debian's headers serve any target; they are
# offered through a folder that holds nothing but them, because putting the host's whole
# /usr/include on a MinGW compiler's search path would mix the host's C library into the build.
set(CLI11_HOST_HEADERS /usr/include/CLI CACHE PATH "CLI11's headers from Debian's libcli11-dev")
set(cli11_folder ${CMAKE_BINARY_DIR}/cross-headers)
if(NOT EXISTS ${cli11_folder}/CLI)
  file(MAKE_DIRECTORY ${cli11_folder})
  file(CREATE_LINK ${CLI11_HOST_HEADERS} ${cli11_folder}/CLI SYMBOLIC)
endif()
if(NOT TARGET CLI11::CLI11)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${cli11_folder})
endif()
set(CLI11_FOUND TRUE)
