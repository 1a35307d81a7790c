# The Debian package, built by CPack from what the install() rules put in
# place: the window, sms-fetch, sample-sites, the menu entry, the icon, the
# AppStream metadata and the built-in site definitions (to read and copy;
# the programs carry them built in).
#   cmake --build --preset default --target package
#   (or: cd build/default && cpack -G DEB)
# gives build/default/sms-receiver_<version>_<arch>.deb.

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "sms-receiver")
set(CPACK_PACKAGE_VENDOR "The SMS Receiver developers")
set(CPACK_PACKAGE_CONTACT "SMS Receiver developers <sms-receiver@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "A desktop tool for a one-time verification code sent to a mainland-China (+86)
mobile number. Four public receive-SMS web sites publish such numbers and show
their incoming texts to anyone; the window lists a site's numbers and polls
one number's page every 4 seconds, adding each message to its log.
.
The sites and a proxy are set in ~/.config/sms-receiver/sms-receiver.conf;
more sites, or mended ones, are described in TOML files in
~/.config/sms-receiver/sites/ (the four built in are in
/usr/share/sms-receiver/sites/). The package also holds sms-fetch, the same
on the command line, with a check of which sites work, and sample-sites,
which serves sample pages on loopback for trying it out.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "net")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The libraries the programs link (Qt, ...) are found by dpkg-shlibdeps.
# libcurl is loaded by the programs when the first request is made, ICU by the
# conversions that need it, rather than linked; the CA certificates are read
# at run time: without any of them pages cannot be fetched or read, so they
# are dependencies too, libcurl in the lowest version whose options the
# programs use. The font only makes Chinese readable where the desktop has no
# CJK font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libcurl4 (>= ${SMS_LOWEST_LIBCURL_VERSION}), libicu${SMS_ICU_MAJOR}, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# What Debian asks of every package under /usr/share/doc/<package>: the
# copyright file in its machine-readable form, and the changelog compressed
# (gzip -9n). The changelog's latest entry is the version built, so that a
# new version cannot be packaged without saying what it changed.
set(SMS_PACKAGE_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_PACKAGE_NAME})
set(SMS_CHANGELOG ${CMAKE_CURRENT_LIST_DIR}/debian/changelog)
file(STRINGS ${SMS_CHANGELOG} SMS_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT SMS_CHANGELOG_TOP MATCHES "^${CPACK_PACKAGE_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "cmake/debian/changelog: its latest entry is not for version "
                      "${PROJECT_VERSION}: ${SMS_CHANGELOG_TOP}")
endif()
find_program(GZIP_EXECUTABLE gzip REQUIRED)
configure_file(${SMS_CHANGELOG} ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog COPYONLY)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz
  COMMAND ${GZIP_EXECUTABLE} -9nkf ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz
  DESTINATION ${SMS_PACKAGE_DOC_DIR})

include(CPack)
