# The Debian package: `make package` installs the build into /usr inside the
# package (programs, bundled content in /usr/share/kaleno, desktop entry, MIME
# type and icons, the man page) and lets dpkg-shlibdeps name the distribution's
# libraries the programs link against.

# The man page goes in compressed, as Debian's manual pages are.
set(kaleno_man_page ${CMAKE_CURRENT_BINARY_DIR}/kaleno-cli.1.gz)
add_custom_command(OUTPUT ${kaleno_man_page}
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/docs/kaleno-cli.1 > ${kaleno_man_page}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/kaleno-cli.1
  VERBATIM)
add_custom_target(kaleno_man_page ALL DEPENDS ${kaleno_man_page})
install(FILES ${kaleno_man_page} DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kaleno)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "Kaleno <podpora@kaleno.cz>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tvorba, tisk a správa smutečních oznámení")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "tvorba, tisk a správa smutečních oznámení\n Kaleno skládá smuteční oznámení (parte) z návrhů a údajů zesnulého,\n tiskne je a ukládá do PDF a obrázků, vede katalogy vzorů, knihovnu\n textů a ukazuje náhled oznámení v prohlížeči v místní síti.\n .\n Balíček obsahuje program kaleno, příkazovou řádku kaleno-cli\n a dodávaný obsah (vzory, obrázky, verše, příručku).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads the X11/Wayland platform plug-ins and the image format plug-ins at
# run time, the fonts the designs name come from Liberation; dpkg-shlibdeps
# cannot see either, nor the Czech dictionary of the spell check, nor
# Ghostscript, which makes the print shop's PDF/X, nor the face cascades of
# "Oříznout na obličej".
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, fonts-liberation2, fontconfig, hunspell-cs, ghostscript, opencv-data")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
