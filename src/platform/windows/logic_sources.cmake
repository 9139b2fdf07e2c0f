# The adapter's platform-independent logic: built into the Windows adapter, and on every
# system for the tests that run it against a fake of the UI Automation seam.
set(KORVANE_WINDOWS_LOGIC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/command_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_sequence.cpp
  ${CMAKE_CURRENT_LIST_DIR}/uia_node.cpp
  ${CMAKE_CURRENT_LIST_DIR}/utf16.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_classes.cpp
)
