# cmake -DLUPDATE=... -DTS=... -DWORK=... -DSOURCES="a;b" -DOPTIONS="..." -P checkts.cmake
# Fails when the sources hold a text the translation lacks (lupdate adds it unfinished), when
# the translation keeps a text the sources no longer have (vanished), or when an entry is unfinished.
file(MAKE_DIRECTORY ${WORK})
get_filename_component(name ${TS} NAME)
set(copy ${WORK}/${name})
file(COPY_FILE ${TS} ${copy})
execute_process(COMMAND ${LUPDATE} ${OPTIONS} ${SOURCES} -ts ${copy}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lupdate failed (${rc}):\n${out}${err}")
endif()
file(READ ${copy} text)
set(bad "")
string(REGEX MATCHALL "<context>[^<]*<name>[^<]*</name>" contexts "${text}")
# Report each faulty entry with its context and source text.
string(REGEX MATCHALL "<name>[^<]*</name>|<message[^>]*>[ \t\r\n]*<source>[^<]*</source>([ \t\r\n]*<[a-z]+>[^<]*</[a-z]+>)*[ \t\r\n]*<translation[^>]*>" items "${text}")
set(context "")
foreach(item IN LISTS items)
  if(item MATCHES "^<name>([^<]*)</name>$")
    set(context "${CMAKE_MATCH_1}")
  elseif(item MATCHES "<source>([^<]*)</source>.*<translation[^>]*type=\"([a-z]+)\"")
    string(APPEND bad "  ${CMAKE_MATCH_2}: ${context}: ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
if(NOT bad STREQUAL "")
  message(FATAL_ERROR "${TS} is not up to date with the sources (ninja update-translations, then translate):\n${bad}")
endif()
message(STATUS "${out}")
