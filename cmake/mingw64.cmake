# Cross build for 64-bit Windows with Debian's MinGW-w64 (the POSIX thread model, which
# std::jthread and std::stop_token need). The libraries come from the prefix that
# scripts/windows-deps fills (VEMTO_WINDOWS_DEPS, by default build-windows/deps), never from
# the Linux system; ctest runs the test programs under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VEMTO_MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VEMTO_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VEMTO_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${VEMTO_MINGW_HOST}-windres)

get_filename_component(_vemto_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
if(DEFINED ENV{VEMTO_WINDOWS_DEPS})
    set(VEMTO_WINDOWS_DEPS "$ENV{VEMTO_WINDOWS_DEPS}")
else()
    set(VEMTO_WINDOWS_DEPS "${_vemto_root}/build-windows/deps")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${VEMTO_MINGW_HOST} "${VEMTO_WINDOWS_DEPS}")
# The window: Qt for Windows (scripts/windows-qt, VEMTO_WINDOWS_QT its folder), whose tools
# (moc, uic, rcc) are the Linux ones of the same version.
if(VEMTO_WINDOWS_QT)
    list(APPEND CMAKE_FIND_ROOT_PATH "${VEMTO_WINDOWS_QT}")
    set(QT_HOST_PATH /usr)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads only the prefix's .pc files (libsodium, cpp-httplib).
set(ENV{PKG_CONFIG_LIBDIR} "${VEMTO_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# One folder to copy: the C and C++ runtimes and winpthread are linked in, no DLL beside.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The test programs run under Wine, headless, in a prefix of the build's own
# (WINEPREFIX when set, else build-windows/wine; scripts/windows makes it with wineboot).
if(DEFINED ENV{WINEPREFIX})
    set(_vemto_wine_prefix "$ENV{WINEPREFIX}")
else()
    set(_vemto_wine_prefix "${_vemto_root}/build-windows/wine")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR env "WINEPREFIX=${_vemto_wine_prefix}" WINEDEBUG=-all wine)
