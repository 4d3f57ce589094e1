# What the distribution package holds (tools/package builds the target
# ostrel_dist and installs the component "dist" into a staging root).
#
#   ostrel_ship(TARGET FOLDER DESCRIPTION)
#       ships the program or library TARGET in FOLDER below the distribution
#       root ("." for the root itself) and, on Windows, gives it a version
#       resource (product, file version, description) unless its own resource
#       script has one already. Nothing happens when the build has no such
#       target, so a list may name programs that come later.
#   ostrel_ship_file(FILE FOLDER [DEPENDS TARGET...] [DESCRIPTION TEXT])
#       ships one built or source file (a translation catalogue, say) in
#       FOLDER; DEPENDS names the targets that make it.
# Every shipped file gets a line in the package's README.txt.
include_guard(GLOBAL)

set(OSTREL_PRODUCT "Ostrel distribution programs")
if(NOT TARGET ostrel_dist)
  add_custom_target(ostrel_dist)
endif()

# One line of the package's README: where a file goes and what it is.
function(_ostrel_ship_line folder name description)
  if(folder STREQUAL ".")
    set(path "${name}")
  else()
    string(REPLACE "/" "\\" path "${folder}/${name}")
  endif()
  set_property(GLOBAL APPEND PROPERTY OSTREL_SHIP_LINES "  ${path}
      ${description}
")
endfunction()

# Whether one of the resource scripts of `target` (directly, or through an
# object library in $<TARGET_OBJECTS:...>) holds a VERSIONINFO block.
function(_ostrel_has_version_resource target out)
  set(found FALSE)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(s IN LISTS sources)
    if(s MATCHES "^\\$<TARGET_OBJECTS:([^>]+)>$")
      _ostrel_has_version_resource(${CMAKE_MATCH_1} inner)
      if(inner)
        set(found TRUE)
      endif()
    elseif(s MATCHES "\\.rc$")
      if(NOT IS_ABSOLUTE "${s}")
        set(s "${dir}/${s}")
      endif()
      if(EXISTS "${s}")
        file(STRINGS "${s}" lines REGEX "VERSIONINFO")
        if(lines)
          set(found TRUE)
        endif()
      endif()
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(ostrel_ship target folder description)
  if(NOT TARGET ${target})
    return()
  endif()
  add_dependencies(ostrel_dist ${target})
  _ostrel_ship_line("${folder}" "$<TARGET_FILE_NAME:${target}>" "${description}")
  install(TARGETS ${target}
          RUNTIME DESTINATION ${folder} COMPONENT dist
          LIBRARY DESTINATION ${folder} COMPONENT dist)
  if(NOT WIN32)
    return()
  endif()
  _ostrel_has_version_resource(${target} has_one)
  if(has_one)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(OSTREL_RC_FILETYPE VFT_APP)
    set(OSTREL_RC_SUFFIX ".exe")
  else()
    set(OSTREL_RC_FILETYPE VFT_DLL)
    set(OSTREL_RC_SUFFIX ".dll")
  endif()
  set(OSTREL_RC_NAME ${target})
  set(OSTREL_RC_DESCRIPTION "${description}")
  foreach(part MAJOR MINOR PATCH TWEAK)
    set(v "${PROJECT_VERSION_${part}}")
    if(v STREQUAL "")
      set(v 0)
    endif()
    set(OSTREL_RC_${part} ${v})
  endforeach()
  set(rc "${CMAKE_BINARY_DIR}/version-resources/${target}.rc")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/version.rc.in" "${rc}" @ONLY)
  # Compiled on its own: the C++ warning flags mean nothing to windres.
  add_library(${target}_version OBJECT "${rc}")
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:${target}_version>)
endfunction()

function(ostrel_ship_file file folder)
  cmake_parse_arguments(S "" "" "DEPENDS;DESCRIPTION" ${ARGN})
  get_filename_component(name "${file}" NAME)
  _ostrel_ship_line("${folder}" "${name}" "${S_DESCRIPTION}")
  foreach(t IN LISTS S_DEPENDS)
    add_dependencies(ostrel_dist ${t})
  endforeach()
  install(FILES "${file}" DESTINATION ${folder} COMPONENT dist)
endfunction()
