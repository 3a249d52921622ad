# flprotocol_windows_resources(TARGET LEVEL): gives a Windows program the
# version resource (file and product version from project()) and an
# application manifest that asks for the execution level LEVEL (asInvoker,
# highestAvailable or requireAdministrator).
function(flprotocol_windows_resources Target Level)
    set(FlpProgram ${Target})
    set(FlpExecutionLevel ${Level})
    set(FlpManifest ${CMAKE_CURRENT_BINARY_DIR}/${Target}.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/app/win32/Program.manifest.in ${FlpManifest} @ONLY)
    set(Script ${CMAKE_CURRENT_BINARY_DIR}/${Target}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/app/win32/Version.rc.in ${Script} @ONLY)
    target_sources(${Target} PRIVATE ${Script})
    set_source_files_properties(${Script} PROPERTIES OBJECT_DEPENDS ${FlpManifest})
endfunction()
