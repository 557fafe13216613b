# Test executables of download/.

# --- Descriptors ---
qdm_add_test(descriptor_tests
  ${CMAKE_CURRENT_LIST_DIR}/descriptor_parser_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/descriptor_text_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/descriptor_url_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/descriptor_file_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/descriptor_launch_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/descriptor_test_env.cc
  PROGRAM_RESOURCES TITLE_LIBRARY
  LIBS qdm_descriptor)

# Stands in for a new instance of the program: a "QDMDialog" window.
add_executable(descriptor_window_helper WIN32 ${CMAKE_CURRENT_LIST_DIR}/descriptor_window_helper.cc)
target_link_options(descriptor_window_helper PRIVATE -municode)
target_link_libraries(descriptor_window_helper PRIVATE user32 shell32)
add_dependencies(descriptor_tests descriptor_window_helper)

# --- HTTP transfer layer ---
qdm_add_test(transfer_text_tests
  ${CMAKE_CURRENT_LIST_DIR}/transfer_text_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/http_answer_test.cc
  PROGRAM_RESOURCES TITLE_LIBRARY
  LIBS qdm_download)

# The store simulator runs for the tests that need it.
set(QDM_STORE_SIM_DIR ${CMAKE_BINARY_DIR}/store_sim)
add_test(NAME store_sim_start
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/testing/store_sim/ctl.py start --state-dir ${QDM_STORE_SIM_DIR})
add_test(NAME store_sim_stop
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/testing/store_sim/ctl.py stop --state-dir ${QDM_STORE_SIM_DIR})
set_tests_properties(store_sim_start PROPERTIES FIXTURES_SETUP store_sim)
set_tests_properties(store_sim_stop PROPERTIES FIXTURES_CLEANUP store_sim)

# A test that scripts the store simulator: it runs while the test does, and
# the test finds it through QDM_STORE_SIM_DIR.
function(qdm_use_store_sim name)
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED store_sim
    ENVIRONMENT "QDM_STORE_SIM_DIR=${QDM_STORE_SIM_DIR}")
endfunction()

qdm_add_test(http_transfer_tests
  ${CMAKE_CURRENT_LIST_DIR}/http_transfer_test.cc
  PROGRAM_RESOURCES TITLE_LIBRARY
  LIBS qdm_download)
qdm_use_store_sim(http_transfer_tests)

qdm_add_test(download_engine_tests
  ${CMAKE_CURRENT_LIST_DIR}/engine_fixture.cc
  ${CMAKE_CURRENT_LIST_DIR}/download_engine_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/engine_lifetime_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/engine_restore_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/download_persistence_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/transfer_end_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/descriptor_import_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/descriptor_test_env.cc
  PROGRAM_RESOURCES TITLE_LIBRARY
  LIBS qdm_ui)
qdm_use_store_sim(download_engine_tests)

qdm_add_test(entry_naming_tests
  ${CMAKE_CURRENT_LIST_DIR}/entry_naming_test.cc
  TITLE_LIBRARY
  LIBS qdm_download_engine)

qdm_add_test(cover_images_tests
  ${CMAKE_CURRENT_LIST_DIR}/cover_images_test.cc
  PROGRAM_RESOURCES TITLE_LIBRARY
  LIBS qdm_download_engine)
qdm_use_store_sim(cover_images_tests)
