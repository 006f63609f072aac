# What a Debian system expects beside the programs: manual pages, the copyright and changelog
# in each package's documentation folder, the AppStream description of the window, bash
# completion for tarvelin-cli, and the packages themselves (cpack -G DEB): tarvelin-cli and
# tarvelin, both of which lintian accepts, and which come out byte for byte the same from the
# same sources whenever they are built.

set(generated ${CMAKE_CURRENT_BINARY_DIR}/debian)
find_program(GZIP_EXECUTABLE gzip REQUIRED)

# Every date in the packages is the changelog's: the manual pages' and every file's time
# (SOURCE_DATE_EPOCH, which help2man and cpack read).
find_program(DPKG_PARSECHANGELOG_EXECUTABLE dpkg-parsechangelog)
if(DPKG_PARSECHANGELOG_EXECUTABLE)
  execute_process(
    COMMAND ${DPKG_PARSECHANGELOG_EXECUTABLE} -l ${CMAKE_CURRENT_SOURCE_DIR}/changelog
            -S Timestamp
    OUTPUT_VARIABLE TARVELIN_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the changelog's date cannot be read")
  endif()
else()
  message(WARNING "dpkg-parsechangelog not found: the packages take the time of the build")
  string(TIMESTAMP TARVELIN_SOURCE_DATE_EPOCH "%s" UTC)
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_SOURCE_DIR}/changelog)
set(with_source_date ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${TARVELIN_SOURCE_DATE_EPOCH})

# Debian's tools want documentation compressed, and without a time stamp in the header (-n), so
# that the same sources give the same package.
function(tarvelin_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${output}.tmp
    COMMAND ${GZIP_EXECUTABLE} -9nf ${output}.tmp
    COMMAND ${CMAKE_COMMAND} -E rename ${output}.tmp.gz ${output}
    DEPENDS ${source} VERBATIM)
endfunction()

# Manual pages. tarvelin-cli's is made from its --help, so the options are described once; an
# include file adds the name line, examples and cross references. The window has no --help: its
# page is written in Markdown. The build machine must run the program, so a cross build has none.
set(manual_pages)
if(TARGET tarvelin-cli AND NOT CMAKE_CROSSCOMPILING)
  find_program(HELP2MAN_EXECUTABLE help2man)
  if(HELP2MAN_EXECUTABLE)
    set(page ${generated}/tarvelin-cli.1)
    add_custom_command(OUTPUT ${page}
      COMMAND ${with_source_date} ${HELP2MAN_EXECUTABLE} --no-info --no-discard-stderr
              --include=${PROJECT_SOURCE_DIR}/docs/tarvelin-cli.h2m --output=${page}
              $<TARGET_FILE:tarvelin-cli>
      DEPENDS tarvelin-cli ${PROJECT_SOURCE_DIR}/docs/tarvelin-cli.h2m VERBATIM)
    tarvelin_gzip(${page} ${page}.gz)
    list(APPEND manual_pages ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)
  else()
    message(WARNING "help2man not found: tarvelin-cli gets no manual page")
  endif()
endif()
if(TARGET tarvelin)
  find_program(PANDOC_EXECUTABLE pandoc)
  if(PANDOC_EXECUTABLE)
    set(page ${generated}/tarvelin.1)
    add_custom_command(OUTPUT ${page}
      COMMAND ${with_source_date} ${PANDOC_EXECUTABLE} --standalone --to=man
              --metadata=footer:Tarvelin\ ${PROJECT_VERSION} --output=${page}
              ${PROJECT_SOURCE_DIR}/docs/tarvelin.1.md
      DEPENDS ${PROJECT_SOURCE_DIR}/docs/tarvelin.1.md VERBATIM)
    tarvelin_gzip(${page} ${page}.gz)
    list(APPEND manual_pages ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT window)
  else()
    message(WARNING "pandoc not found: tarvelin gets no manual page")
  endif()
endif()

# The copyright file in Debian's machine-readable form, with the licence text taken from
# LICENSE: one space in front of each line, and a lone "." for an empty one.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(FIND "${licence}" "Permission is hereby granted" start)
string(SUBSTRING "${licence}" ${start} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
set(TARVELIN_LICENCE_TEXT " ${licence}")
configure_file(copyright.in ${generated}/copyright @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
# A package whose version has no Debian revision is native: its changelog is changelog.gz.
tarvelin_gzip(${CMAKE_CURRENT_SOURCE_DIR}/changelog ${generated}/changelog.gz)
# Each package has its own documentation folder, named after it.
if(TARGET tarvelin-cli)
  install(FILES ${generated}/copyright ${generated}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarvelin-cli COMPONENT cli)
endif()
if(TARGET tarvelin)
  install(FILES ${generated}/copyright ${generated}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarvelin COMPONENT window)
endif()

add_custom_target(debian_files ALL DEPENDS ${manual_pages} ${generated}/changelog.gz)

if(TARGET tarvelin)
  install(FILES com.example.brantwick.tarvelin.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT window)
endif()

# Where bash-completion loads a command's completion from when it is first completed; the same
# folder below this installation's data folder.
set(completions_dir ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
find_program(PKG_CONFIG_EXECUTABLE pkg-config)
if(PKG_CONFIG_EXECUTABLE)
  execute_process(
    COMMAND ${PKG_CONFIG_EXECUTABLE} --define-variable=datadir=${CMAKE_INSTALL_DATADIR}
            --variable=completionsdir bash-completion
    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0 AND found)
    set(completions_dir ${found})
  endif()
endif()
if(TARGET tarvelin-cli)
  install(FILES tarvelin-cli.bash-completion DESTINATION ${completions_dir}
          RENAME tarvelin-cli COMPONENT cli)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL)
if(TARGET tarvelin-cli)
  list(APPEND CPACK_COMPONENTS_ALL cli)
endif()
if(TARGET tarvelin)
  list(APPEND CPACK_COMPONENTS_ALL window)
endif()
set(CPACK_PACKAGE_NAME tarvelin)
set(CPACK_DEBIAN_CLI_PACKAGE_NAME tarvelin-cli)
set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME tarvelin)
set(CPACK_PACKAGE_VENDOR Brantwick)
set(CPACK_PACKAGE_CONTACT "Corvane <corvane@brantwick.example.com>")
string(CONCAT CPACK_DEBIAN_CLI_DESCRIPTION
  "convert the line breaks of text files from the command line\n"
  "tarvelin-cli converts the line breaks of text files between Unix (LF),\n"
  "Macintosh (CR) and DOS (CR LF), in place or beside each file, as a filter of\n"
  "standard input, over whole trees, or by the end_of_line of .editorconfig files.\n"
  "It makes files that mix styles whole, and checks a tree for CI (--check).")
string(CONCAT CPACK_DEBIAN_WINDOW_DESCRIPTION
  "convert the line breaks of text files in a window\n"
  "Tarvelin converts the line breaks of text files between Unix (LF), Macintosh\n"
  "(CR) and DOS (CR LF), and detects a file's convention by itself. A window\n"
  "builds a list of files and converts it in place or beside each file.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY tarvelin)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tarvelin.example.com/)
# Control files and folders get the modes Debian's policy asks for, whatever the builder's umask.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The folders above the installed files are cpack's own, made with the umask.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StagedFolderModes.cmake)
# The libraries each package's executable links are found by the system's own tool: that is all
# it depends on. The window does not run tarvelin-cli, so it does not depend on it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What one package needs beyond what it links goes in its own CPACK_DEBIAN_CLI_PACKAGE_* or
# CPACK_DEBIAN_WINDOW_PACKAGE_* (DEPENDS is added to what shlibdeps finds). The window's icon goes
# into the fallback theme, which Qt looks in whatever theme the desktop has. The manual and the
# files View opens find their program by type in the desktop's mime database; under a Wayland
# compositor the window is a Wayland one, which Qt's Wayland platform makes.
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS hicolor-icon-theme)
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS "shared-mime-info, qt6-wayland")
# Every file's time in the packages is the changelog's date (see above).
set(CPACK_PROJECT_CONFIG_FILE ${generated}/CPackProjectConfig.cmake)
file(WRITE ${generated}/CPackProjectConfig.cmake
     "set(ENV{SOURCE_DATE_EPOCH} ${TARVELIN_SOURCE_DATE_EPOCH})\n")
