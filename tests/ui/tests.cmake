qdm_add_test(ui_tests
  ${CMAKE_CURRENT_LIST_DIR}/browser_prompt_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/row_layout_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/download_progress_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/dialog_languages_test.cc
  PROGRAM_RESOURCES TITLE_LIBRARY
  LIBS qdm_ui)
set_property(TEST ui_tests APPEND PROPERTY ENVIRONMENT
             "QDM_SCREENSHOT_DIR=Z:${CMAKE_BINARY_DIR}/screenshots")

qdm_add_test(download_window_tests
  ${CMAKE_SOURCE_DIR}/tests/download/engine_fixture.cc
  ${CMAKE_CURRENT_LIST_DIR}/download_window_test.cc
  PROGRAM_RESOURCES TITLE_LIBRARY
  LIBS qdm_ui)
qdm_use_store_sim(download_window_tests)
set_property(TEST download_window_tests APPEND PROPERTY ENVIRONMENT
             "QDM_SCREENSHOT_DIR=Z:${CMAKE_BINARY_DIR}/screenshots")
