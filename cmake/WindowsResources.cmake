# The Windows programs carry the program's icon and version in their resources.
# murmelo_windows_resources(TARGET "What it is")
if(NOT WIN32)
  function(murmelo_windows_resources)
  endfunction()
  return()
endif()

set(MURMELO_ICO ${CMAKE_BINARY_DIR}/resources/Murmelo.ico)
if(MURMELO_HOST_BUILD)
  add_custom_command(OUTPUT ${MURMELO_ICO}
                     COMMAND ${MURMELO_HOST_BUILD}/tools/svgpng/svgpng --ico
                             ${PROJECT_SOURCE_DIR}/packaging/net.murmelo.Murmelo.svg ${MURMELO_ICO}
                     DEPENDS ${PROJECT_SOURCE_DIR}/packaging/net.murmelo.Murmelo.svg)
  add_custom_target(murmelo_icon DEPENDS ${MURMELO_ICO})
endif()

function(murmelo_windows_resources target description)
  set(_rc ${CMAKE_BINARY_DIR}/resources/${target}.rc)
  set(_ver ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},0,0)
  set(_icon)
  if(TARGET murmelo_icon)
    set(_icon "1 ICON \"${MURMELO_ICO}\"\n")
    add_dependencies(${target} murmelo_icon)
    set_source_files_properties(${_rc} PROPERTIES OBJECT_DEPENDS ${MURMELO_ICO})
  endif()
  file(CONFIGURE OUTPUT ${_rc} CONTENT "#include <winver.h>
${_icon}1 VERSIONINFO
FILEVERSION ${_ver}
PRODUCTVERSION ${_ver}
FILEOS VOS_NT_WINDOWS32
FILETYPE VFT_APP
BEGIN
  BLOCK \"StringFileInfo\"
  BEGIN
    BLOCK \"040904b0\"
    BEGIN
      VALUE \"CompanyName\", \"Vantrel Software\"
      VALUE \"FileDescription\", \"${description}\"
      VALUE \"FileVersion\", \"${PROJECT_VERSION}\"
      VALUE \"InternalName\", \"${target}\"
      VALUE \"OriginalFilename\", \"${target}.exe\"
      VALUE \"ProductName\", \"Murmelo\"
      VALUE \"ProductVersion\", \"${PROJECT_VERSION}\"
    END
  END
  BLOCK \"VarFileInfo\"
  BEGIN
    VALUE \"Translation\", 0x409, 1200
  END
END
")
  target_sources(${target} PRIVATE ${_rc})
endfunction()
