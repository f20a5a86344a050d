# Warnings and sanitizers for every target of the project.
add_compile_options(-Wall -Wextra -Wpedantic)
# GCC 12 reports -Wrestrict for plain std::string concatenation at -O2 and above
# (GCC bug 105651), which would fail every warnings-as-errors Release build.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-restrict)
endif()
if(VEMTO_WERROR)
    add_compile_options(-Werror)
endif()

if(VEMTO_SANITIZE)
    string(REPLACE "," ";" _vemto_sanitizers "${VEMTO_SANITIZE}")
    foreach(_san IN LISTS _vemto_sanitizers)
        if(NOT _san MATCHES "^(address|undefined|thread)$")
            message(FATAL_ERROR "VEMTO_SANITIZE: unknown sanitizer '${_san}'")
        endif()
    endforeach()
    add_compile_options(-fsanitize=${VEMTO_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${VEMTO_SANITIZE})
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
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
endif()
