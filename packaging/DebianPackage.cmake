# What a Debian system expects beside the programs: manual pages, the copyright and changelog
# in the package's documentation folder, the AppStream description of the window, bash
# completion for tarvelin-cli, and the package itself (cpack -G DEB), which lintian accepts.

set(TARVELIN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tarvelin)
set(generated ${CMAKE_CURRENT_BINARY_DIR}/debian)
find_program(GZIP_EXECUTABLE gzip REQUIRED)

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
      COMMAND ${HELP2MAN_EXECUTABLE} --no-info --no-discard-stderr
              --include=${PROJECT_SOURCE_DIR}/docs/tarvelin-cli.h2m --output=${page}
              $<TARGET_FILE:tarvelin-cli>
      DEPENDS tarvelin-cli ${PROJECT_SOURCE_DIR}/docs/tarvelin-cli.h2m VERBATIM)
    tarvelin_gzip(${page} ${page}.gz)
    list(APPEND manual_pages ${page}.gz)
  else()
    message(WARNING "help2man not found: tarvelin-cli gets no manual page")
  endif()
endif()
if(TARGET tarvelin)
  find_program(PANDOC_EXECUTABLE pandoc)
  if(PANDOC_EXECUTABLE)
    set(page ${generated}/tarvelin.1)
    add_custom_command(OUTPUT ${page}
      COMMAND ${PANDOC_EXECUTABLE} --standalone --to=man
              --metadata=footer:Tarvelin\ ${PROJECT_VERSION} --output=${page}
              ${PROJECT_SOURCE_DIR}/docs/tarvelin.1.md
      DEPENDS ${PROJECT_SOURCE_DIR}/docs/tarvelin.1.md VERBATIM)
    tarvelin_gzip(${page} ${page}.gz)
    list(APPEND manual_pages ${page}.gz)
  else()
    message(WARNING "pandoc not found: tarvelin gets no manual page")
  endif()
endif()
install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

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
install(FILES ${generated}/copyright ${generated}/changelog.gz DESTINATION ${TARVELIN_DOC_DIR})

add_custom_target(debian_files ALL DEPENDS ${manual_pages} ${generated}/changelog.gz)

if(TARGET tarvelin)
  install(FILES com.example.brantwick.tarvelin.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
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
          RENAME tarvelin-cli)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvelin)
set(CPACK_PACKAGE_VENDOR Brantwick)
set(CPACK_PACKAGE_CONTACT "Corvane <corvane@brantwick.example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert the line breaks of text files")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Tarvelin converts the line breaks of text files between Unix (LF), Macintosh\n"
  "(CR) and DOS (CR LF), and detects a file's convention by itself. A window\n"
  "builds a list of files and converts it in place or beside each file;\n"
  "tarvelin-cli does the same from scripts and converts streams.")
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
# The libraries the executables link are found by the system's own tool.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The icon goes into the fallback theme, which Qt looks in whatever theme the desktop has.
set(CPACK_DEBIAN_PACKAGE_DEPENDS hicolor-icon-theme)
# The manual and the files View opens find their program by type in the desktop's mime database;
# under a Wayland compositor the window is a Wayland one, which Qt's Wayland platform makes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, qt6-wayland")
