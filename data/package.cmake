# SPDX-License-Identifier: MIT
# The Debian package kelvara_VERSION_ARCH.deb, made by `cpack -G DEB` in a
# build configured for the prefix /usr (tools/package.sh).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvara)
set(CPACK_PACKAGE_VERSION ${KVX_VERSION})
set(CPACK_PACKAGE_VENDOR "Kelvara")
set(CPACK_PACKAGE_CONTACT "Kelvara developers <developers@kelvara.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tells what is inside media files")
# The MIT licence; the package carries it in its copyright file.
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
# The synopsis above comes first; CPack indents these paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kelvara reports the container, every video and audio stream, the play
time and the writing application of media files by reading headers and a
few mebibytes, never decoding, and flags files whose extension does not
fit their content.

The package holds the command-line tool kvxinfo, the folder browser
kelvara and the single-file viewer kelvara_veru (Qt 6), the analysis
library libkvx with its C header and pkg-config file, and the Python
module kelvara over the library.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# kvxinfo needs libkvx.so.1, which this package itself brings.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion, python3-dask, python3-distributed")
# Maintainer scripts of our own, in place of CPack's that call ldconfig: the
# loader cache is refreshed by dpkg's trigger; postinst and prerm make and
# remove the module's bytecode; postrm purges settings left in the folder.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_SOURCE_DIR}/debian/triggers
    ${CMAKE_CURRENT_SOURCE_DIR}/debian/postinst
    ${CMAKE_CURRENT_SOURCE_DIR}/debian/prerm
    ${CMAKE_CURRENT_SOURCE_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
