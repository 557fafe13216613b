# The library's tests read titles that the Python title writer makes first,
# into the build folder.
set(QAX_TEST_TITLES ${CMAKE_BINARY_DIR}/test-titles)
add_test(NAME qaxsdk_write_test_titles
         COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/testing/titles/make_test_titles.py ${QAX_TEST_TITLES})
set_tests_properties(qaxsdk_write_test_titles PROPERTIES FIXTURES_SETUP qax_test_titles)

add_library(qaxsdk_test_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/open_title.cc
  ${CMAKE_CURRENT_LIST_DIR}/test_titles.cc
)
target_link_libraries(qaxsdk_test_support PUBLIC qdm_test_support qaxsdk_delay)

qdm_add_test(qaxsdk_tests
  ${CMAKE_CURRENT_LIST_DIR}/title_metadata_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/title_decode_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/image_and_security_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/library_location_test.cc
  TITLE_LIBRARY
  LIBS qaxsdk_test_support qdm_app gdi32)
# A separate program that binds the library, run by the placement test.
add_executable(qaxsdk_library_probe ${CMAKE_CURRENT_LIST_DIR}/library_probe_main.cc
               $<TARGET_OBJECTS:qdm_title_library_hook>)
target_link_options(qaxsdk_library_probe PRIVATE -municode)
target_link_libraries(qaxsdk_library_probe PRIVATE qdm_test_support qdm_app)
add_dependencies(qaxsdk_tests qaxsdk_library_probe)
set_tests_properties(qaxsdk_tests PROPERTIES
  FIXTURES_REQUIRED qax_test_titles
  ENVIRONMENT QDM_TEST_TITLES=${QAX_TEST_TITLES})
