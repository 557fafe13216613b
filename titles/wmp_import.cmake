# The import into Windows Media Player through its remotely hosted control.
add_library(qdm_wmp_import STATIC
  ${CMAKE_CURRENT_LIST_DIR}/wmp_guids.cc
  ${CMAKE_CURRENT_LIST_DIR}/wmp_import.cc
  ${CMAKE_CURRENT_LIST_DIR}/wmp_media_attributes.cc
  ${CMAKE_CURRENT_LIST_DIR}/wmp_media_text.cc
  ${CMAKE_CURRENT_LIST_DIR}/wmp_player.cc
  ${CMAKE_CURRENT_LIST_DIR}/wmp_remote_control.cc
  ${CMAKE_CURRENT_LIST_DIR}/wmp_remote_host.cc
)
target_link_libraries(qdm_wmp_import PUBLIC qdm_titles qdm_app qdm_win ole32 oleaut32 uuid)
