qdm_add_test(app_tests
  ${CMAKE_CURRENT_LIST_DIR}/command_line_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/settings_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/folders_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/log_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/timed_step_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/explorer_link_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/web_address_test.cc
  PROGRAM_RESOURCES TITLE_LIBRARY
  LIBS qdm_app)

# A second process for the log tests: writes numbered lines to a log file.
add_executable(log_writer ${CMAKE_CURRENT_SOURCE_DIR}/support/log_writer_main.cc $<TARGET_OBJECTS:qdm_title_library_hook>)
target_link_options(log_writer PRIVATE -municode)
target_link_libraries(log_writer PRIVATE qdm_app)
add_dependencies(app_tests log_writer)
