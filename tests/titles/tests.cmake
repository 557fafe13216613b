qdm_add_test(title_library_load_tests
  ${CMAKE_CURRENT_LIST_DIR}/title_library_location_test.cc
  TITLE_LIBRARY
  LIBS qdm_app)

# The title record reads the titles the Python title writer makes (see
# tests/qaxsdk/tests.cmake); its summary labels come from the title strings.
qdm_add_test(title_record_tests
  ${CMAKE_CURRENT_LIST_DIR}/title_record_test.cc
  ${CMAKE_SOURCE_DIR}/titles/title_strings.rc
  TITLE_LIBRARY
  LIBS qaxsdk_test_support qdm_titles qdm_app)
set_tests_properties(title_record_tests PROPERTIES
  FIXTURES_REQUIRED qax_test_titles
  ENVIRONMENT QDM_TEST_TITLES=${CMAKE_BINARY_DIR}/test-titles)

# The player imports' tests, one file each.
foreach(part quorva_manager_import itunes_import wmp_import)
  include(${CMAKE_CURRENT_LIST_DIR}/${part}.cmake OPTIONAL)
endforeach()
