# Test executables of download/.

# --- HTTP transfer layer ---
qdm_add_test(transfer_text_tests
  ${CMAKE_CURRENT_LIST_DIR}/transfer_text_test.cc
  ${CMAKE_SOURCE_DIR}/app/QuorvaDownloadManager.rc
  $<TARGET_OBJECTS:qdm_title_library_hook>
  LIBS qdm_download)

# The store simulator runs for the tests that need it.
set(QDM_STORE_SIM_DIR ${CMAKE_BINARY_DIR}/store_sim)
add_test(NAME store_sim_start
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/testing/store_sim/ctl.py start --state-dir ${QDM_STORE_SIM_DIR})
add_test(NAME store_sim_stop
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/testing/store_sim/ctl.py stop --state-dir ${QDM_STORE_SIM_DIR})
set_tests_properties(store_sim_start PROPERTIES FIXTURES_SETUP store_sim)
set_tests_properties(store_sim_stop PROPERTIES FIXTURES_CLEANUP store_sim)

qdm_add_test(http_transfer_tests
  ${CMAKE_CURRENT_LIST_DIR}/http_transfer_test.cc
  ${CMAKE_SOURCE_DIR}/app/QuorvaDownloadManager.rc
  $<TARGET_OBJECTS:qdm_title_library_hook>
  LIBS qdm_download)
set_tests_properties(http_transfer_tests PROPERTIES
  FIXTURES_REQUIRED store_sim
  ENVIRONMENT "QDM_STORE_SIM_DIR=${QDM_STORE_SIM_DIR}")
