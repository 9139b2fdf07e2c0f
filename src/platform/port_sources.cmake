# The desktop port's sources: built by the main build and by the Windows cross-build
# (cmake/windows-cross), which both take this list.
set(KORVANE_PORT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_element.cpp
  ${CMAKE_CURRENT_LIST_DIR}/element_snapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/png_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/utf8_codec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/heap_pages.cpp
)
