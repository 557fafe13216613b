# The registrations write HKEY_CLASSES_ROOT, HKEY_USERS, HKCU and HKLM: each
# test redirects all four (registration_sandbox.h).
qdm_add_test(browser_tests
  ${CMAKE_CURRENT_LIST_DIR}/registration_sandbox.cc
  ${CMAKE_CURRENT_LIST_DIR}/file_types_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/audio_types_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/playback_positions_test.cc
  TITLE_LIBRARY
  LIBS qdm_browser)
