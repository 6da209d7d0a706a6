# Run by ctest after the tests: the skipped tests and their reasons, as the test
# programs wrote them to SKIPPED.
if(EXISTS "${SKIPPED}")
  file(READ "${SKIPPED}" skipped)
  if(NOT skipped STREQUAL "")
    message("Skipped tests and why:\n${skipped}")
  endif()
endif()
