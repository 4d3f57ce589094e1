# The layer check, run by the build (target foldmend_layers) before any of
# foldmend's libraries is compiled:
#   cmake -DROOT=<foldmend> -DLAYERS="a;b;..." -DSTAMP=<file> -P layers.cmake
# LAYERS lists the folders lowest first. A file of a layer may include
# ("folder/name.h") only headers of its own layer or of the layers before it;
# any other include of a layer's header fails the build with the file, line
# and include named. The stamp is written only when every file passes.
set(failures "")
set(rank 0)
foreach(layer IN LISTS LAYERS)
  set(rank_${layer} ${rank})
  math(EXPR rank "${rank} + 1")
endforeach()
foreach(layer IN LISTS LAYERS)
  file(GLOB files RELATIVE "${ROOT}" "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.cpp")
  foreach(f IN LISTS files)
    file(STRINGS "${ROOT}/${f}" lines)
    set(n 0)
    foreach(line IN LISTS lines)
      math(EXPR n "${n} + 1")
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([a-z0-9_]+)/[^\"]*\"")
        set(to "${CMAKE_MATCH_1}")
        if(DEFINED rank_${to} AND rank_${to} GREATER rank_${layer})
          string(STRIP "${line}" line)
          string(APPEND failures "${ROOT}/${f}:${n}: ${line}: ${layer}/ may not include ${to}/, a higher layer\n")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "foldmend layers (lowest first: ${LAYERS}):\n${failures}")
endif()
file(TOUCH "${STAMP}")
