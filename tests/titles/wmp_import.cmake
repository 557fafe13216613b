# The import into Windows Media Player, against the player stand-in of
# testing/fakes/wmp, which a fixture installs into the build's test prefix
# for these tests and takes out afterwards.
# Arguments of the step: wine-env.sh, the build folder, install.py, then
# the action and its own arguments after the prefix.
set(fake_wmp_step
  bash -c ". \"$0\" \"$1\" && exec /usr/bin/python3 \"$2\" \"$3\" \"$WINEPREFIX\" \"\${@:4}\""
  ${CMAKE_SOURCE_DIR}/scripts/wine-env.sh ${CMAKE_BINARY_DIR}
  ${CMAKE_SOURCE_DIR}/testing/fakes/wmp/install.py)
add_test(NAME fake_wmp_install
  COMMAND ${fake_wmp_step} install ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/fake-wmp/journal.txt)
add_test(NAME fake_wmp_uninstall COMMAND ${fake_wmp_step} uninstall)
set_tests_properties(fake_wmp_install PROPERTIES FIXTURES_SETUP fake_wmp)
set_tests_properties(fake_wmp_uninstall PROPERTIES FIXTURES_CLEANUP fake_wmp)

qdm_add_test(wmp_import_tests
  ${CMAKE_CURRENT_LIST_DIR}/wmp_fake_env.cc
  ${CMAKE_CURRENT_LIST_DIR}/wmp_import_test.cc
  ${CMAKE_CURRENT_LIST_DIR}/wmp_media_text_test.cc
  PROGRAM_RESOURCES TITLE_LIBRARY
  LIBS qdm_wmp_import)
add_dependencies(wmp_import_tests qdm_fake_wmp qdm_fake_wmplayer)
set_tests_properties(wmp_import_tests PROPERTIES FIXTURES_REQUIRED fake_wmp)
