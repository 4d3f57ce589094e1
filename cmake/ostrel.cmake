# Project-wide settings and helper functions.
#
#   ostrel_warnings(target)        our warning flags (errors unless OSTREL_WERROR=OFF)
#   ostrel_add_gtest(name SOURCES ... LIBS ...)
#                                  a GoogleTest program registered with CTest, linked
#                                  with ostrel_testutil (testsupport/native); on
#                                  Windows targets its tests run under Wine (the
#                                  crosscompiling emulator) and are listed at test time
include_guard(GLOBAL)

option(OSTREL_WERROR "Treat compiler warnings as errors" ON)
option(OSTREL_TESTS "Build the test programs" ON)

set(OSTREL_CACHE "${PROJECT_SOURCE_DIR}/.cache" CACHE PATH "Folder of the dependencies built by tools/setup")

option(OSTREL_IMAGE_LIBRARY "Image tokens through the image library loaded at run time" ON)

# Cross builds (toolchain files set OSTREL_DEPS_TRIPLE): GoogleTest and SQLite
# built for the target by tools/setup.
if(OSTREL_DEPS_TRIPLE)
  list(APPEND CMAKE_FIND_ROOT_PATH "${OSTREL_CACHE}/${OSTREL_DEPS_TRIPLE}")
  list(APPEND CMAKE_PREFIX_PATH "${OSTREL_CACHE}/${OSTREL_DEPS_TRIPLE}")
endif()
if(WIN32)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/tools/wine-run")
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE _WIN32_WINNT=0x0601)
endif()

function(ostrel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(OSTREL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# SQLite: the build from tools/setup for every target (one set of options,
# so native tests and benchmarks run the SQLite the Windows programs ship
# with): static on Windows, shared on Linux, where the programs and the
# plug-in they load must share one SQLite, whose POSIX locks only work within
# one copy per process.
function(ostrel_find_sqlite)
  if(TARGET ostrel::sqlite3)
    return()
  endif()
  add_library(ostrel::sqlite3 INTERFACE IMPORTED GLOBAL)
  if(OSTREL_DEPS_TRIPLE)
    set(triple "${OSTREL_DEPS_TRIPLE}")
  else()
    set(triple "${CMAKE_LIBRARY_ARCHITECTURE}")
  endif()
  set(dir "${OSTREL_CACHE}/${triple}")
  if(WIN32)
    set(lib "${dir}/lib/libsqlite3.a")
  else()
    set(lib "${dir}/lib/libsqlite3.so")
  endif()
  if(NOT triple OR NOT EXISTS "${lib}")
    message(FATAL_ERROR "SQLite for '${triple}' is missing (${lib}): run tools/setup")
  endif()
  target_include_directories(ostrel::sqlite3 INTERFACE "${dir}/include")
  target_link_libraries(ostrel::sqlite3 INTERFACE "${lib}")
endfunction()

# Layers a build checks: a program's folder `folder` is the library `target`,
# and its files include one another and the folders below as "folder/x.h".
# The include directory `target` gives (to itself and, through linking, to the
# layers above) holds only a link named after `folder`, so a file sees its own
# folder and those of the libraries it links, and an include of a folder
# above fails to build.
#   ostrel_layer(target folder)   the folder relative to the current source dir
function(ostrel_layer target folder)
  set(root "${CMAKE_CURRENT_BINARY_DIR}/layers/${folder}")
  get_filename_component(name "${folder}" NAME)
  file(MAKE_DIRECTORY "${root}")
  file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}/${folder}" "${root}/${name}" SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE "${root}")
  else()
    target_include_directories(${target} PUBLIC "${root}")
  endif()
endfunction()

if(OSTREL_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

function(ostrel_add_gtest name)
  if(NOT OSTREL_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} ostrel_testutil GTest::gmock GTest::gtest GTest::gtest_main)
  ostrel_warnings(${name})
  # The test files themselves are compiled without optimisation (the code
  # under test keeps its preset's flags): the optimiser spent a third of
  # their compile time on GoogleTest's expansions, and the tests' own code
  # does no work that needs it.
  target_compile_options(${name} PRIVATE -O0)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 300)
endfunction()

# Fuzz targets: built only with -DOSTREL_FUZZ=ON and clang (libFuzzer with
# AddressSanitizer and UndefinedBehaviorSanitizer), natively. See tools/fuzz.
#   ostrel_add_fuzzer(name SOURCES ... LIBS ... [SEEDS dir...])
# SEEDS: folders in the source tree whose files are the target's seed inputs;
# their absolute paths are listed one a line in <build>/fuzz-seeds/<name>,
# where tools/fuzz finds them (read only: new inputs go to build/fuzz-corpus).
option(OSTREL_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(OSTREL_FUZZ)
  set(OSTREL_SANITIZE -fsanitize=address,undefined -fno-sanitize-recover=all)
  # Every library is instrumented for coverage, not only the fuzz targets.
  add_compile_options(${OSTREL_SANITIZE} -fsanitize=fuzzer-no-link -fno-omit-frame-pointer)
  add_link_options(${OSTREL_SANITIZE})
endif()

# The native sanitizer build (preset "native-asan"): the programs and suites
# with AddressSanitizer and UndefinedBehaviorSanitizer, any report fatal.
option(OSTREL_ASAN "Build with AddressSanitizer and UndefinedBehaviorSanitizer (native)" OFF)
if(OSTREL_ASAN)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

function(ostrel_add_fuzzer name)
  if(NOT OSTREL_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;SEEDS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/fuzz")
  ostrel_warnings(${name})
  set(dirs "")
  foreach(d IN LISTS F_SEEDS)
    get_filename_component(abs "${d}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT IS_DIRECTORY "${abs}")
      message(FATAL_ERROR "ostrel_add_fuzzer(${name}): no seed folder ${abs}")
    endif()
    string(APPEND dirs "${abs}\n")
  endforeach()
  file(WRITE "${CMAKE_BINARY_DIR}/fuzz-seeds/${name}" "${dirs}")
endfunction()
