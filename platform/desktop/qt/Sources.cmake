set(CMAKE_AUTOMOC OFF)

# The application's icon built into the program, from the images that are
# also installed into the icon theme.
set(IconSource ${CMAKE_CURRENT_BINARY_DIR}/BuiltInIcon.cpp)
set(IconText "// Generated from packaging/icons/ by platform/desktop/qt/Sources.cmake.\n")
string(APPEND IconText "#include \"platform/desktop/qt/BuiltInIcon.h\"\n\nnamespace {\n\n")
set(IconList "")
foreach(Size ${FLPROTOCOL_ICON_SIZES})
    set(Image ${PROJECT_SOURCE_DIR}/packaging/icons/${Size}.png)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${Image})
    file(READ ${Image} Hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," Bytes "${Hex}")
    string(APPEND IconText "const unsigned char Icon${Size}[] = {${Bytes}};\n")
    string(APPEND IconList "{Icon${Size}, sizeof Icon${Size}}, ")
endforeach()
string(APPEND IconText "\n} // namespace\n\nconst TBuiltInImage BuiltInIcon[] = {${IconList}};\n")
string(APPEND IconText "const std::size_t BuiltInIconCount = sizeof BuiltInIcon / sizeof *BuiltInIcon;\n")
file(CONFIGURE OUTPUT ${IconSource} CONTENT "${IconText}")

set(FlpDesktopQt Accessible AnsiText Boxes Busy ChoiceList Controls DesignFaces Display Faces Forms
    Icon MessageBoxes X11Window)
list(TRANSFORM FlpDesktopQt PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM FlpDesktopQt APPEND .cpp)
target_sources(desktop PRIVATE ${FlpDesktopQt} ${IconSource})
target_link_libraries(desktop PUBLIC Qt6::Widgets PRIVATE xcb)
