# The iTunes import against the iTunes stand-in (testing/fakes/itunes),
# which the tests register in the prefix while they run, and the format
# warning it shows instead of adding a title of the old format.
qdm_add_test(itunes_import_tests
  ${CMAKE_CURRENT_LIST_DIR}/itunes_import_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/itunes_test_env.cc
  ${CMAKE_CURRENT_LIST_DIR}/itunes_warning_test.cc
  PROGRAM_RESOURCES TITLE_LIBRARY
  LIBS qdm_itunes_import qdm_ui)
add_dependencies(itunes_import_tests fake_itunes)
