# flprotocol_windows_resources(TARGET LEVEL [WINDOW]): gives a Windows program
# the project's icon, the version resource (file and product version from
# project()) and an
# application manifest that asks for the execution level LEVEL (asInvoker,
# highestAvailable or requireAdministrator). WINDOW, for a program with
# windows, adds to the manifest the common controls of version 6 (the
# system's visual style) and DPI awareness (the program scales its windows
# by the screen's dots per inch itself, and the system does not stretch
# them).
# The icon, made from the project's PNGs with icoutils' icotool (the 128-pixel
# one kept as PNG, as Windows Vista and later read it), once for every program.
find_program(FLPROTOCOL_ICOTOOL icotool REQUIRED)
set(FlpIcon ${CMAKE_BINARY_DIR}/app/flprotocol.ico)
set(FlpIcons ${PROJECT_SOURCE_DIR}/packaging/icons)
if(NOT TARGET flprotocol_icon)
    add_custom_command(OUTPUT ${FlpIcon}
        COMMAND ${FLPROTOCOL_ICOTOOL} -c -o ${FlpIcon} --raw=${FlpIcons}/128.png
                ${FlpIcons}/16.png ${FlpIcons}/32.png ${FlpIcons}/48.png
        DEPENDS ${FlpIcons}/16.png ${FlpIcons}/32.png ${FlpIcons}/48.png ${FlpIcons}/128.png
        VERBATIM)
    add_custom_target(flprotocol_icon DEPENDS ${FlpIcon})
endif()

function(flprotocol_windows_resources Target Level)
    set(FlpIcon ${CMAKE_BINARY_DIR}/app/flprotocol.ico)
    # The manifest names the processor the program is built for.
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(FlpProcessor amd64)
    else()
        set(FlpProcessor x86)
    endif()
    set(FlpProgram ${Target})
    set(FlpExecutionLevel ${Level})
    set(FlpWindowParts "")
    if("WINDOW" IN_LIST ARGN)
        file(READ ${PROJECT_SOURCE_DIR}/app/win32/WindowManifest.xml FlpWindowParts)
    endif()
    set(FlpManifest ${CMAKE_CURRENT_BINARY_DIR}/${Target}.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/app/win32/Program.manifest.in ${FlpManifest} @ONLY)
    set(Script ${CMAKE_CURRENT_BINARY_DIR}/${Target}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/app/win32/Version.rc.in ${Script} @ONLY)
    target_sources(${Target} PRIVATE ${Script})
    set_source_files_properties(${Script} PROPERTIES OBJECT_DEPENDS "${FlpManifest};${FlpIcon}")
    add_dependencies(${Target} flprotocol_icon)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${PROJECT_SOURCE_DIR}/app/win32/WindowManifest.xml)
endfunction()
