# The import into iTunes through its automation server.
add_library(qdm_itunes_import STATIC
  ${CMAKE_CURRENT_LIST_DIR}/automation_call.cc
  ${CMAKE_CURRENT_LIST_DIR}/itunes_import.cc
  ${CMAKE_CURRENT_LIST_DIR}/itunes_process.cc
  ${CMAKE_CURRENT_LIST_DIR}/itunes_tracks.cc
)
target_link_libraries(qdm_itunes_import PUBLIC qdm_titles qdm_app qdm_win oleaut32 ole32)
