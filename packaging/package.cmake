# Installs the program like a desktop program and packs it as a Debian package (cmake --build build --target
# package gives quvela_<version>_amd64.deb in the build folder).
include(GNUInstallDirs)

set(QUVELA_APP_ID org.quvela.Quvela)
set(QUVELA_MAINTAINER "Quvela maintainers <maintainers@quvela.example>" CACHE STRING "Maintainer of the Debian package")
set(pkg_src ${CMAKE_SOURCE_DIR}/packaging)
set(pkg_bin ${CMAKE_BINARY_DIR}/packaging)

# The manual page and the changelog carry the version; Debian wants both compressed, without a time stamp.
configure_file(${pkg_src}/quvela.1 ${pkg_bin}/quvela.1 @ONLY)
configure_file(${pkg_src}/changelog ${pkg_bin}/changelog @ONLY)
configure_file(${pkg_src}/${QUVELA_APP_ID}.metainfo.xml ${pkg_bin}/${QUVELA_APP_ID}.metainfo.xml @ONLY)
foreach(doc quvela.1 changelog)
  add_custom_command(OUTPUT ${pkg_bin}/${doc}.gz
    COMMAND gzip -9n -c ${pkg_bin}/${doc} > ${pkg_bin}/${doc}.gz
    DEPENDS ${pkg_bin}/${doc} ${pkg_src}/${doc}
    VERBATIM)
endforeach()
add_custom_target(quvela_package_docs ALL DEPENDS ${pkg_bin}/quvela.1.gz ${pkg_bin}/changelog.gz)

# Relocations resolved at start and then made read-only (Debian's hardening for programs).
target_link_options(quvela PRIVATE -Wl,-z,relro,-z,now)
install(TARGETS quvela RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${pkg_src}/${QUVELA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${pkg_bin}/${QUVELA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${pkg_src}/icons/quvela.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${pkg_src}/icons/quvela-${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME quvela.png)
endforeach()
install(FILES ${pkg_bin}/quvela.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${pkg_src}/copyright ${pkg_bin}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quvela)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quvela)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUVELA_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUVELA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Libraries the binary links come from dpkg-shlibdeps; what Qt loads as plugins at run time (the database
# drivers, the X11/Wayland platform plugin), the Chinese font and Qt's own Chinese texts no library names.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins, fonts-wqy-microhei | fonts-noto-cjk, qt6-translations-l10n")
# The synopsis holds a blank: Debian's tools count its words by blanks, and Chinese has none.
# On Debian 12 the X11 platform plugin comes with libqt6gui6 (a library dependency); a Wayland desktop runs the
# program through XWayland without Qt's own Wayland plugin, and natively with it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "住宅楼盘售楼处的管理程序 (房源、客户、合同与收款)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quvela售楼管理系统供售楼处日常使用：登记户型与房源、客户和销售人员，
签订、变更与作废销售合同及其付款计划，登记收费并打印收据，记录收款，
查询各类记录，管理登录用户。
.
数据默认保存在一个 SQLite 文件中，多台电脑同时使用时可改用 PostgreSQL
服务器。")
include(CPack)
