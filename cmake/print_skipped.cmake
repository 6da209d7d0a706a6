# Run by ctest after the tests (CTEST_CUSTOM_POST_TEST): ctest calls a skipped test
# "Skipped" and shows no output of it, so each one is listed here with its reason, the
# message the test gave when it skipped.
if(NOT EXISTS "${LOG}")
  return()
endif()
file(READ "${LOG}" log)
# A list splits at ";": none may stay in the text.
string(REPLACE ";" "," log "${log}")
# Brackets would keep a list from splitting between them.
string(REPLACE "[" "(" log "${log}")
string(REPLACE "]" ")" log "${log}")
# One block a test, from its "Testing:" line to its end.
string(REGEX REPLACE "\n[0-9]+/[0-9]+ Testing: " "\n;" blocks "${log}")
set(header FALSE)
foreach(block IN LISTS blocks)
  if(NOT block MATCHES "Skip regular expression found")
    continue()
  endif()
  string(REGEX MATCH "^[^\n]*" name "${block}")
  string(REGEX REPLACE "^[0-9]+/[0-9]+ Testing: " "" name "${name}")
  set(reason "no reason given")
  if(block MATCHES ": Skipped\n([^\n]*)\n")
    set(reason "${CMAKE_MATCH_1}")
  endif()
  if(NOT header)
    message("Skipped tests and why:")
    set(header TRUE)
  endif()
  message("  ${name}: ${reason}")
endforeach()
