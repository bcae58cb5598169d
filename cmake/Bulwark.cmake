# Build conventions shared by every module.
#
# The game folder is assembled in ${BULWARK_DIST}: the program at its root, every
# shared library in Engine/ (named as the game asks for it: k2dlib.so for
# "k2dlib.dll"), the data in Data/. RUNPATHs let the program find Engine/ and the
# libraries find each other, wherever the folder is moved.

set(BULWARK_DIST "${CMAKE_BINARY_DIR}/dist")
set(BULWARK_ENGINE_DIR "${BULWARK_DIST}/Engine")
set(BULWARK_DATA_DIR "${BULWARK_DIST}/Data")
file(MAKE_DIRECTORY "${BULWARK_ENGINE_DIR}" "${BULWARK_DATA_DIR}")

# An installed game (cmake --install): the program in bin/, the libraries in
# lib/bulwark, the data in share/bulwark/Data. The program finds them relative to
# its own folder, so the prefix can be chosen at install time.
set(BULWARK_INSTALL_ENGINE_DIR "${CMAKE_INSTALL_LIBDIR}/bulwark")
set(BULWARK_INSTALL_ROOT_DIR "${CMAKE_INSTALL_DATADIR}/bulwark")
file(RELATIVE_PATH BULWARK_INSTALLED_ENGINE_FROM_PROGRAM "/prefix/${CMAKE_INSTALL_BINDIR}"
     "/prefix/${BULWARK_INSTALL_ENGINE_DIR}")
file(RELATIVE_PATH BULWARK_INSTALLED_ROOT_FROM_PROGRAM "/prefix/${CMAKE_INSTALL_BINDIR}"
     "/prefix/${BULWARK_INSTALL_ROOT_DIR}")

set(BULWARK_SANITIZE "" CACHE STRING "Sanitizer build: address (with undefined) or thread")

if(BULWARK_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(BULWARK_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT BULWARK_SANITIZE STREQUAL "")
  message(FATAL_ERROR "BULWARK_SANITIZE must be empty, address or thread")
endif()

# The fuzz build (preset "fuzz", clang): every library is built with coverage
# instrumentation and the sanitizers, so the fuzzers see all the code they drive;
# the engine's shared libraries become static ones, linked into each fuzzer whole.
# Only the fuzzers are built there (target "fuzzers"); scripts/fuzz.sh runs them.
option(BULWARK_FUZZ "Build the libFuzzer programs over instrumented code (clang)" OFF)
if(BULWARK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "BULWARK_FUZZ needs clang (the fuzz preset sets it)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_custom_target(fuzzers)
endif()

find_package(PkgConfig REQUIRED)
find_package(SDL2 REQUIRED)
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
include(GoogleTest)

# The project's own code builds with -Wall -Wextra and without a warning on GCC and clang.
# The presets (and so CI) make warnings errors; a user's or a packager's build, whose
# compiler may know warnings ours do not, only shows them.
option(BULWARK_WARNINGS_AS_ERRORS "Make compiler warnings errors in the project's own code" OFF)

function(bulwark_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(BULWARK_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A shared library of the engine, placed in Engine/ without the "lib" prefix.
function(bulwark_engine_library target)
  if(BULWARK_FUZZ)
    add_library(${target} STATIC ${ARGN})
    bulwark_warnings(${target})
    return()
  endif()
  add_library(${target} SHARED ${ARGN})
  bulwark_warnings(${target})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY "${BULWARK_ENGINE_DIR}"
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN"
    BUILD_WITH_INSTALL_RPATH ON)
  target_link_options(${target} PRIVATE -Wl,--enable-new-dtags -Wl,--no-undefined)
endfunction()

# Lets only the symbols named <prefix>... leave an engine library's dynamic symbol
# table (a linker version script). Hidden visibility keeps our own code in; this
# also keeps in the instances of the C++ library's templates that clang emits
# with default visibility (std::operator+ of strings and the like).
function(bulwark_export_only target prefix)
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}.map")
  file(CONFIGURE OUTPUT "${script}" CONTENT "{\n  global: ${prefix}*;\n  local: *;\n};\n")
  target_link_options(${target} PRIVATE "-Wl,--version-script=${script}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")
endfunction()

# A static library of our own code that goes into a shared library or a program.
function(bulwark_static_library target)
  add_library(${target} STATIC ${ARGN})
  bulwark_warnings(${target})
endfunction()

# A program of the game folder (at its root).
function(bulwark_program target)
  add_executable(${target} ${ARGN})
  bulwark_warnings(${target})
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${BULWARK_DIST}"
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN/Engine:$ORIGIN/${BULWARK_INSTALLED_ENGINE_FROM_PROGRAM}")
  target_link_options(${target} PRIVATE -Wl,--enable-new-dtags)
endfunction()

# A tool placed in Engine/ beside the libraries (kmdec and the like).
function(bulwark_engine_tool target)
  add_executable(${target} ${ARGN})
  bulwark_warnings(${target})
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${BULWARK_ENGINE_DIR}"
    BUILD_RPATH "$ORIGIN"
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN")
  target_link_options(${target} PRIVATE -Wl,--enable-new-dtags)
endfunction()

# What GoogleTest prints for a skipped test (GTEST_SKIP): ctest reports such a
# test as skipped rather than passed.
set(BULWARK_GTEST_SKIPPED "\\[  SKIPPED \\]")

# A GoogleTest program; every test case becomes a CTest test.
#   bulwark_test(NAME SOURCES a.cpp b.cpp LIBS x y [LABELS l1 l2] [ENV "A=1" "B=2"] [LOCK name])
# LOCK names a resource the tests hold one at a time (x_display: the tests that
# open windows on the one virtual X server, where windows of tests running in
# parallel would take each other's focus and so stop each other's frame loops).
# Tests run headless (SDL's dummy drivers, set by the shared test main) and get
# ENV as --env arguments, which the test main sets before the tests run. The
# shared test corpora are passed in as BULWARK_TESTDATA.
function(bulwark_test name)
  cmake_parse_arguments(T "" "LOCK" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  bulwark_warnings(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} bulwark_test_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    BULWARK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    BULWARK_TESTDATA="${BULWARK_TESTDATA}"
    BULWARK_DIST_DIR="${BULWARK_DIST}"
    BULWARK_ENGINE_DIR="${BULWARK_ENGINE_DIR}")
  set_target_properties(${name} PROPERTIES
    BUILD_RPATH "${BULWARK_ENGINE_DIR}")
  set(args "")
  foreach(assignment IN LISTS T_ENV)
    list(APPEND args "--env=${assignment}")
  endforeach()
  # Discovered tests take one label text: several labels are joined with commas
  # (ctest's -L and the presets' label filters are regular expressions, so
  # "threads" still selects "kplat,threads").
  string(JOIN "," label_text ${T_LABELS} "${name}")
  set(lock "")
  if(T_LOCK)
    set(lock RESOURCE_LOCK "${T_LOCK}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    EXTRA_ARGS ${args}
    PROPERTIES LABELS "${label_text}" SKIP_REGULAR_EXPRESSION "${BULWARK_GTEST_SKIPPED}" ${lock})
endfunction()

# Adds every immediate subfolder that has a CMakeLists.txt (bench/, fuzz/, tests/,
# tools/): each module keeps its own folder there.
function(bulwark_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()

# The shared public test corpora live beside the repository (../shared/testdata).
get_filename_component(_testdata "${CMAKE_SOURCE_DIR}/../shared/testdata" ABSOLUTE)
set(BULWARK_TESTDATA "${_testdata}" CACHE PATH "Public test corpora (MPEG streams, image suites)")

# A libFuzzer program of the fuzz build, and the replay of its regression inputs
# in every build:
#   bulwark_fuzzer(NAME SOURCES a.cpp LIBS x [INCLUDES dir] REGRESSIONS dir [OPTIONS -max_len=N]
#                  [REPLAY_SOURCES internal.cpp] [OWN_REPLAY])
# The fuzz build makes NAME in fuzzers/ with NAME.regressions (the folder) and
# NAME.options (libFuzzer flags) beside it for scripts/fuzz.sh. Every other
# build makes NAME_replay, which runs the target over each file of REGRESSIONS
# as the test Fuzz.NAME: a finding copied there stays a test for good (OWN_REPLAY:
# the module's own test replays them). SOURCES hold LLVMFuzzerTestOneInput and
# nothing else; REPLAY_SOURCES are internal sources of a shared library that the
# replay compiles in (the fuzz build links that library's code whole).
function(bulwark_fuzzer name)
  cmake_parse_arguments(F "OWN_REPLAY" "REGRESSIONS" "SOURCES;LIBS;INCLUDES;OPTIONS;REPLAY_SOURCES" ${ARGN})
  if(BULWARK_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_include_directories(${name} PRIVATE ${F_INCLUDES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzzers")
    file(WRITE "${CMAKE_BINARY_DIR}/fuzzers/${name}.regressions" "${F_REGRESSIONS}\n")
    string(JOIN " " options ${F_OPTIONS})
    file(WRITE "${CMAKE_BINARY_DIR}/fuzzers/${name}.options" "${options}\n")
    add_dependencies(fuzzers ${name})
  elseif(NOT F_OWN_REPLAY)
    add_executable(${name}_replay ${F_SOURCES} ${F_REPLAY_SOURCES} "${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp")
    bulwark_warnings(${name}_replay)
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS} bulwark_sanitizer_defaults)
    target_include_directories(${name}_replay PRIVATE ${F_INCLUDES})
    set_target_properties(${name}_replay PROPERTIES BUILD_RPATH "${BULWARK_ENGINE_DIR}")
    add_test(NAME Fuzz.${name} COMMAND ${name}_replay "${F_REGRESSIONS}")
    set_tests_properties(Fuzz.${name} PROPERTIES LABELS fuzz ENVIRONMENT "SDL_VIDEODRIVER=dummy")
  endif()
endfunction()
