# Creates the database beside the program with vemto-initdb when it is absent.
# cmake -DINITDB=<vemto-initdb> -DDATABASE=<path> -P EnsureDatabase.cmake
if(NOT EXISTS "${DATABASE}")
    execute_process(COMMAND "${INITDB}" "${DATABASE}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "vemto-initdb failed for ${DATABASE}")
    endif()
endif()
