# The import into QuorvaManager: its running window or its content file.
add_library(qdm_quorva_manager_import STATIC
  ${CMAKE_CURRENT_LIST_DIR}/quorva_manager_classes.cc
  ${CMAKE_CURRENT_LIST_DIR}/quorva_manager_content.cc
  ${CMAKE_CURRENT_LIST_DIR}/quorva_manager_import.cc
  ${CMAKE_CURRENT_LIST_DIR}/quorva_manager_install.cc
  ${CMAKE_CURRENT_LIST_DIR}/quorva_manager_item.cc
  ${CMAKE_CURRENT_LIST_DIR}/quorva_manager_names.cc
  ${CMAKE_CURRENT_LIST_DIR}/quorva_manager_storage.cc
)
target_link_libraries(qdm_quorva_manager_import PUBLIC qdm_titles qdm_app qdm_win ole32 uuid)
