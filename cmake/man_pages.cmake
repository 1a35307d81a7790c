# Man pages, installed under share/man/man1 compressed as Debian wants them
# (gzip -9n: smallest, and no time stamp, so the same page gives the same
# bytes). A program with a --help made for people gets its page from it
# through help2man at build time, so that the page follows the program; the
# others have a page written by hand.

if(SMS_MAN_PAGES)
  find_program(HELP2MAN_EXECUTABLE help2man REQUIRED)
  find_program(GZIP_EXECUTABLE gzip REQUIRED)
endif()
# The month the pages give, as help2man gives it (SOURCE_DATE_EPOCH wins over
# today for both).
string(TIMESTAMP SMS_MAN_PAGE_DATE "%B %Y" UTC)

# sms_man_page_from_help(TARGET SUMMARY [INCLUDE FILE...])
#   TARGET's page from "TARGET --help"; SUMMARY is the line under NAME;
#   INCLUDE names help2man files of further sections (FILES, SEE ALSO, ...),
#   or of sections in place of those help2man makes of --help.
function(sms_man_page_from_help target summary)
  if(NOT SMS_MAN_PAGES)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 2 ARG "" "" "INCLUDE")
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${target}.1)
  set(include_option)
  foreach(include ${ARG_INCLUDE})
    list(APPEND include_option --include=${include})
  endforeach()
  # The help holds Chinese text: help2man reads it as UTF-8 only in a UTF-8
  # locale. The program gives its version through CMake, not --version.
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${HELP2MAN_EXECUTABLE} --no-info --locale=C.UTF-8
      --version-string=${PROJECT_VERSION} --name=${summary} ${include_option}
      --output=${page} $<TARGET_FILE:${target}>
    COMMAND ${GZIP_EXECUTABLE} -9nkf ${page}
    DEPENDS ${target} ${ARG_INCLUDE}
    COMMENT "Making the man page of ${target} from its --help"
    VERBATIM)
  add_custom_target(${target}_man_page ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# sms_man_page_written(SOURCE)
#   A page written by hand: SOURCE is NAME.1.in, where @PROJECT_VERSION@ and
#   @SMS_MAN_PAGE_DATE@ are filled in.
function(sms_man_page_written source)
  if(NOT SMS_MAN_PAGES)
    return()
  endif()
  get_filename_component(name ${source} NAME_WLE)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${name})
  configure_file(${source} ${page} @ONLY)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${GZIP_EXECUTABLE} -9nkf ${page}
    DEPENDS ${page}
    COMMENT "Compressing the man page ${name}"
    VERBATIM)
  string(REPLACE "." "_" target_name ${name})
  add_custom_target(${target_name}_man_page ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
