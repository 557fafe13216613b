# Test executables of download/.

# --- HTTP transfer layer ---
qdm_add_test(transfer_text_tests
  ${CMAKE_CURRENT_LIST_DIR}/transfer_text_test.cc
  ${CMAKE_SOURCE_DIR}/app/QuorvaDownloadManager.rc
  $<TARGET_OBJECTS:qdm_title_library_hook>
  LIBS qdm_download)
