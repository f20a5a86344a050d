# Installation and the Debian package (CPack's DEB generator; scripts/package builds it).
# `cmake --install` puts the programs in CMAKE_INSTALL_BINDIR, the desktop entry, the icons, the
# AppStream metadata, the manual pages and the systemd user unit where a Debian system looks
# for them. An installed program keeps its database per user (src/app/DataLocation.h).
set(VEMTO_PACKAGE_MAINTAINER "Vemto maintainers <maintainers@vemto.cn>"
    CACHE STRING "Maintainer field of the Debian package and its changelog")
# The release the package's changelog and metadata name; fixed, so that a package built twice
# has the same contents.
set(VEMTO_RELEASE_DATE "2026-12-17")
set(VEMTO_RELEASE_TIME "Thu, 17 Dec 2026 00:00:00 +0000")
set(packaging ${CMAKE_SOURCE_DIR}/packaging)
set(generated ${CMAKE_BINARY_DIR}/packaging)

set(programs vemto-cli vemto-initdb)
if(TARGET vemto)
    list(PREPEND programs vemto)
endif()
install(TARGETS ${programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages: vemto-cli's and vemto-initdb's from their own --help, the window's written out.
set(man_pages)
foreach(program IN ITEMS vemto-cli vemto-initdb)
    if(program STREQUAL "vemto-cli")
        set(summary "Vemto without a desktop: reposts marketplace offers at planned times")
        set(see_also "vemto,vemto-initdb")
    else()
        set(summary "creates an empty Vemto database")
        set(see_also "vemto,vemto-cli")
    endif()
    add_custom_command(OUTPUT ${generated}/${program}.1.gz
        COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DNAME=${program}
                "-DSUMMARY=${summary}" -DVERSION=${PROJECT_VERSION} "-DSEE_ALSO=${see_also}"
                -DOUTPUT=${generated}/${program}.1.gz -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
        DEPENDS ${program} ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
        COMMENT "Manual page of ${program} from its --help" VERBATIM)
    list(APPEND man_pages ${generated}/${program}.1.gz)
endforeach()
if(TARGET vemto)
    add_custom_command(OUTPUT ${generated}/vemto.1.gz
        COMMAND gzip -9nc ${packaging}/vemto.1 > ${generated}/vemto.1.gz
        DEPENDS ${packaging}/vemto.1)
    list(APPEND man_pages ${generated}/vemto.1.gz)
endif()
add_custom_target(vemto-manpages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The package's documentation: the copyright file and the changelog, compressed as Debian wants.
configure_file(${packaging}/changelog.in ${generated}/changelog @ONLY)
add_custom_command(OUTPUT ${generated}/changelog.gz
    COMMAND gzip -9nc ${generated}/changelog > ${generated}/changelog.gz
    DEPENDS ${generated}/changelog)
add_custom_target(vemto-package-docs DEPENDS ${generated}/changelog.gz)
add_dependencies(vemto-manpages vemto-package-docs)
install(FILES ${packaging}/copyright ${generated}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vemto)

# The systemd user unit, the README's, running the installed vemto-cli.
install(FILES ${packaging}/vemto.service DESTINATION lib/systemd/user)

if(TARGET vemto)
    install(FILES ${packaging}/vemto.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    configure_file(${packaging}/cn.vemto.Vemto.metainfo.xml ${generated}/cn.vemto.Vemto.metainfo.xml @ONLY)
    install(FILES ${generated}/cn.vemto.Vemto.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    foreach(size IN ITEMS 16 24 32 48 64 128)
        install(FILES ${packaging}/icons/vemto-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME vemto.png)
    endforeach()
    install(FILES ${CMAKE_SOURCE_DIR}/src/ui/resources/vemto.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vemto)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VEMTO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reposts 1688 marketplace offers once a day at planned times")
# The summary is the synopsis line; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vemto keeps several seller accounts of the Alibaba China (1688) marketplace,
downloads the valid offers of each, plans a time of day for every offer and
reposts each offer at its time, every day. The window is in Chinese;
vemto-cli does the same work without a desktop, also as a systemd user
service.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.vemto.cn/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # vemto_<version>_amd64.deb
# The libraries' packages worked out from the programs by dpkg-shlibdeps; Qt's Chinese texts are
# data, which no program links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET vemto)
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-noto-cjk")
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
