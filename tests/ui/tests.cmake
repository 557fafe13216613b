qdm_add_test(ui_tests
  ${CMAKE_CURRENT_LIST_DIR}/browser_prompt_test.cc
  PROGRAM_RESOURCES TITLE_LIBRARY
  LIBS qdm_ui)
