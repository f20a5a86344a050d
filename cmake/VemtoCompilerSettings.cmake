# Warnings, sanitizers and the build's own defines, carried by one interface target: every
# library and program of the project links it (the core libraries pass it on to whatever links
# them), so code from elsewhere built in this tree keeps its own flags.
add_library(vemto_build_flags INTERFACE)
target_compile_options(vemto_build_flags INTERFACE -Wall -Wextra -Wpedantic)
# GCC 12 reports -Wrestrict for plain std::string concatenation at -O2 and above
# (GCC bug 105651), which would fail every warnings-as-errors Release build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(vemto_build_flags INTERFACE -Wno-restrict)
endif()
if(VEMTO_WERROR)
    target_compile_options(vemto_build_flags INTERFACE -Werror)
endif()
# A std::stop_callback destroyed while a stop from another thread runs it waits on a
# std::binary_semaphore for the callback to end: so does every stop-aware condition_variable_any
# wait stopped just as it ends. Without a futex (MinGW-w64), GCC 12's libstdc++ builds that
# semaphore on a shared waiter pool that wakes without taking the pool's mutex: a waiter that has
# just looked sleeps for good, and whoever joins its thread hangs with it (under Wine, one Windows
# test run in three). POSIX semaphores (winpthreads' sem_t, a Windows semaphore) lose no wake-up;
# the macro changes the semaphore's layout, and no library we link has one in its interface.
if(MINGW AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_definitions(vemto_build_flags INTERFACE _GLIBCXX_USE_POSIX_SEMAPHORE=1)
endif()

if(VEMTO_SANITIZE)
    string(REPLACE "," ";" _vemto_sanitizers "${VEMTO_SANITIZE}")
    foreach(_san IN LISTS _vemto_sanitizers)
        if(NOT _san MATCHES "^(address|undefined|thread)$")
            message(FATAL_ERROR "VEMTO_SANITIZE: unknown sanitizer '${_san}'")
        endif()
    endforeach()
    target_compile_options(vemto_build_flags INTERFACE
        -fsanitize=${VEMTO_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(vemto_build_flags INTERFACE -fsanitize=${VEMTO_SANITIZE})
endif()

# libFuzzer build: every library is instrumented for coverage with ASan and UBSan; only the
# fuzz targets link libFuzzer's main (fuzz/CMakeLists.txt).
if(VEMTO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VEMTO_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
    endif()
    if(VEMTO_SANITIZE)
        message(FATAL_ERROR "VEMTO_FUZZ brings its own sanitizers; leave VEMTO_SANITIZE empty")
    endif()
    target_compile_options(vemto_build_flags INTERFACE
        -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    target_link_options(vemto_build_flags INTERFACE -fsanitize=address,undefined)
endif()
