# flprotocol_windows_resources(TARGET LEVEL [WINDOW]): gives a Windows program
# the version resource (file and product version from project()) and an
# application manifest that asks for the execution level LEVEL (asInvoker,
# highestAvailable or requireAdministrator). WINDOW, for a program with
# windows, adds to the manifest the common controls of version 6 (the
# system's visual style) and DPI awareness (the program scales its windows
# by the screen's dots per inch itself, and the system does not stretch
# them).
function(flprotocol_windows_resources Target Level)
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
    set_source_files_properties(${Script} PROPERTIES OBJECT_DEPENDS ${FlpManifest})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${PROJECT_SOURCE_DIR}/app/win32/WindowManifest.xml)
endfunction()
