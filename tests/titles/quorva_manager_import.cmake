# The QuorvaManager import, against the QuorvaManager stand-in of
# testing/fakes/quorva_manager, which the tests start themselves.
qdm_add_test(quorva_manager_import_tests
  ${CMAKE_CURRENT_LIST_DIR}/quorva_manager_test_env.cc
  ${CMAKE_CURRENT_LIST_DIR}/quorva_manager_names_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/quorva_manager_content_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/quorva_manager_window_test.cc
  ${CMAKE_SOURCE_DIR}/titles/quorva_manager_import_strings.rc
  LIBS qdm_quorva_manager_import)
add_dependencies(quorva_manager_import_tests fake_quorva_manager)
# The stand-in's window is one per prefix: tests that run a QuorvaManager
# stand-in take turns.
set_tests_properties(quorva_manager_import_tests PROPERTIES RESOURCE_LOCK quorva_manager_window)
