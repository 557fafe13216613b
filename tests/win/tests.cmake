qdm_add_test(win_tests
  ${CMAKE_CURRENT_LIST_DIR}/registry_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/scoped_handle_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/text_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/file_version_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/resources_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/browse_folder_dialog_test.cc
  PROGRAM_RESOURCES
  LIBS qdm_win)
