# Creates the database beside the program with vemto-initdb when it is absent.
# cmake -DINITDB=<vemto-initdb> -DDATABASE=<path> [-DEMULATOR=<program|arg|...>] -P EnsureDatabase.cmake
string(REPLACE "|" ";" _emulator "${EMULATOR}")
if(NOT EXISTS "${DATABASE}")
    execute_process(COMMAND ${_emulator} "${INITDB}" "${DATABASE}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "vemto-initdb failed for ${DATABASE}")
    endif()
endif()
