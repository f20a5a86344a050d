# Writes a gzipped manual page from a program's own --help (its first line "usage: ..." is the
# synopsis, the rest the description), so the page never drifts from the program.
# cmake -DPROGRAM=<exe> -DNAME=<name> -DSUMMARY=<one line> -DVERSION=<v> -DOUTPUT=<x.1.gz>
#       [-DSEE_ALSO=<a,b>] -P ManPage.cmake
execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help failed (${rc}): ${err}")
endif()
string(APPEND out "${err}") # vemto-initdb writes its help to standard error

# Text for a no-fill block: backslashes and minus signs escaped, no line taken for a request.
function(roff_text text result)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REPLACE "-" "\\-" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    set(${result} "${text}" PARENT_SCOPE)
endfunction()

string(REGEX MATCH "^usage:[ \n]*([^\n]*)\n" usage "${out}")
if(NOT usage)
    message(FATAL_ERROR "${PROGRAM} --help does not begin with a usage line")
endif()
string(LENGTH "${usage}" usage_length)
string(SUBSTRING "${out}" ${usage_length} -1 description)
string(STRIP "${description}" description)
roff_text("${CMAKE_MATCH_1}" synopsis)
roff_text("${description}" description)
string(TOUPPER "${NAME}" title)

set(page ".TH ${title} 1 \"\" \"Vemto ${VERSION}\" \"User Commands\"\n")
string(APPEND page ".SH NAME\n${NAME} \\- ${SUMMARY}\n")
string(APPEND page ".SH SYNOPSIS\n.nf\n${synopsis}\n.fi\n")
string(APPEND page ".SH DESCRIPTION\n.nf\n${description}\n.fi\n")
if(SEE_ALSO)
    string(REPLACE "," ";" SEE_ALSO "${SEE_ALSO}")
    string(APPEND page ".SH SEE ALSO\n")
    set(separator "")
    foreach(other IN LISTS SEE_ALSO)
        string(APPEND page "${separator}.BR ${other} (1)")
        set(separator ",\n")
    endforeach()
    string(APPEND page "\n")
endif()

get_filename_component(page_file "${OUTPUT}" NAME_WLE)
get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(WRITE "${folder}/${page_file}" "${page}")
# -n: no name and time stamp inside, so the same page gives the same bytes.
execute_process(COMMAND gzip -9nf "${folder}/${page_file}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip failed for ${folder}/${page_file}")
endif()
