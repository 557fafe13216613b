qdm_add_test(ui_tests
  ${CMAKE_CURRENT_LIST_DIR}/browser_prompt_test.cc
  ${CMAKE_SOURCE_DIR}/app/QuorvaDownloadManager.rc
  $<TARGET_OBJECTS:qdm_title_library_hook>
  LIBS qdm_ui)
