# The message box, made from a dialog template.
add_library(desktop_dialogbox STATIC ${CMAKE_CURRENT_LIST_DIR}/DialogBox.cpp)
target_link_libraries(desktop_dialogbox PUBLIC flprotocol_build platform_system
                                        PRIVATE platform_text user32 gdi32)

set(FlpDesktopWin32 Boxes Busy Controls Forms NativeWindow Scaling)
list(TRANSFORM FlpDesktopWin32 PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM FlpDesktopWin32 APPEND .cpp)
target_sources(desktop PRIVATE ${FlpDesktopWin32})
target_link_libraries(desktop PRIVATE desktop_dialogbox user32 gdi32)
