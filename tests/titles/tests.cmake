qdm_add_test(title_library_load_tests
  ${CMAKE_CURRENT_LIST_DIR}/title_library_location_test.cc
  $<TARGET_OBJECTS:qdm_title_library_hook>
  LIBS qdm_app)
