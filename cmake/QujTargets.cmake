# Helpers shared by every subsystem's CMakeLists.txt.
#
# Includes are written from the repository root ("gxo/GxoMem.h", "platform/p32.h").

# quj_precompile_std(<target>)
# Nine tenths of what a library source hands the compiler are the standard library's headers: with
# clang they are parsed once a target, as a precompiled header, instead of once a source, which halves
# the clang trees' compile time. GCC reads a whole precompiled header into every source, which costs
# more than it saves in the many sources that include little. A source compiled with other options than
# its target's (the rasteriser's in the fuzzers' tree) keeps its own includes.
set(QUJ_STD_HEADERS <algorithm> <atomic> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <functional>
  <initializer_list> <iterator> <map> <memory> <mutex> <string> <utility> <vector>)
function(quj_precompile_std target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_precompile_headers(${target} PRIVATE ${QUJ_STD_HEADERS})
  endif()
endfunction()

# quj_add_library(<name> DIRS <dir>... [LIBS <lib>...])
# A static library of every .cpp file in the given folders (relative to the calling folder).
function(quj_add_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS" ${ARGN})
  if(NOT ARG_DIRS)
    set(ARG_DIRS .)
  endif()
  set(srcs)
  foreach(d IN LISTS ARG_DIRS)
    file(GLOB s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${s})
  endforeach()
  if(NOT srcs)
    # a subsystem whose modules are not written yet still links
    set(empty ${PROJECT_BINARY_DIR}/generated/empty_${name}.cpp)
    file(WRITE ${empty} "// no modules yet\n")
    set(srcs ${empty})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  quj_precompile_std(${name})
  if(ARG_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  endif()
endfunction()

# quj_add_gtest(<target> LABEL <label> SOURCES <file>... [LIBS <lib>...] [VARIANT quj|netquj] [COST <n>])
# One GoogleTest executable; every test in it is registered with CTest under the label. With VARIANT
# it links every game library and that program variant. COST (default 0) is each test's CTest cost: a
# parallel run starts the costly tests first, so that a long test does not start last and run alone
# while the other cores idle (a fresh build has no timings of earlier runs to order by).
# SHARED_PROCESS marks a program whose tests leave nothing that another test in the same process could
# trip over (the tests that start and stop the game's framework cannot: its modules keep static records).
# With QUJ_TEST_SHARDS=n such a program is registered as n CTest tests instead, each running a share of
# its tests (GoogleTest's sharding) in one process: CI's sanitizer build, where a process's start and the
# leak check at its end (a scan of all console memory) cost some 0.4 s, more than most tests take.
function(quj_add_gtest target)
  cmake_parse_arguments(ARG "SHARED_PROCESS" "LABEL;VARIANT;COST" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  quj_test_program_options(${target})
  if(ARG_VARIANT)
    quj_link_game(${target} ${ARG_VARIANT})
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE
    QUJ_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QUJ_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # every run goes through a wrapper that fails a program which ends before its tests do
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/cmake/run-gtest.sh)
  if(ARG_SHARED_PROCESS AND QUJ_TEST_SHARDS GREATER 0)
    # the program's tests split among QUJ_TEST_SHARDS processes by GoogleTest's own sharding
    math(EXPR last "${QUJ_TEST_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${target}.shard${shard} COMMAND ${target} --gtest_brief=1
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
      set_tests_properties(${target}.shard${shard} PROPERTIES LABELS ${ARG_LABEL} COST ${ARG_COST}
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${QUJ_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}" ${QUJ_TEST_ENVIRONMENT})
    endforeach()
    return()
  endif()
  # the listing of a sanitizer build's program may take longer than the default 5 s on a loaded machine
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS ${ARG_LABEL} COST ${ARG_COST} ${QUJ_TEST_ENVIRONMENT})
endfunction()

# quj_test_program_options(<target>)
# A test program's own sources are thin drivers of the libraries, which keep the build's optimisation:
# they are compiled without any (-O0), which halves their compile time (in the sanitizer build too,
# where the largest test program's image still ends some 5 MiB below console video memory; the link
# fails should it ever reach it). The fuzzers never run the tests' code, so it goes without their
# coverage.
# GoogleTest's header, which every test source includes first, is parsed once for the whole build: one
# precompiled header that every test program shares (GCC 12 brings false -Warray-bounds reports from
# std::string through a precompiled header when it optimises, not at -O0).
# A program's test sources are compiled 32 to a unit (CMake's unity build): what they share (the
# standard library's and GoogleTest's templates, the headers) is compiled once for them all, which takes
# well over half off GCC's time for them (eight to a unit took 40 % more than 32). A file that defines a helper of the same name as another file of its
# folder stays out (SKIP_UNITY_BUILD_INCLUSION, set in its folder's CMakeLists.txt). GCC takes a unit's
# included sources for headers and would warn of every fixture in an anonymous namespace.
function(quj_test_program_options target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 32)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  set(options -O0)
  if(QUJ_FUZZ)
    list(APPEND options -fno-sanitize=fuzzer-no-link)
  endif()
  if(QUJ_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE ${options})
    return()
  endif()
  if(NOT TARGET quj_test_pch)
    file(WRITE ${PROJECT_BINARY_DIR}/generated/quj_test_pch.cpp "// the tests' shared precompiled header\n")
    add_library(quj_test_pch OBJECT ${PROJECT_BINARY_DIR}/generated/quj_test_pch.cpp)
    target_link_libraries(quj_test_pch PRIVATE GTest::gtest)
    target_compile_options(quj_test_pch PRIVATE ${options})
    target_precompile_headers(quj_test_pch PRIVATE <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} REUSE_FROM quj_test_pch)
  target_compile_options(${target} PRIVATE ${options})
endfunction()

# The tests start python3 from the PATH (their HTTP servers): the interpreter the build uses comes first.
set(QUJ_TEST_ENVIRONMENT)
if(Python3_EXECUTABLE)
  get_filename_component(quj_python_dir ${Python3_EXECUTABLE} DIRECTORY)
  set(QUJ_TEST_ENVIRONMENT ENVIRONMENT_MODIFICATION "PATH=path_list_prepend:${quj_python_dir}")
endif()

# quj_add_gtest_dir(<label> [LIBS <lib>...] [VARIANT quj|netquj] [SHARED_PROCESS])
# Every *_test.cpp in the calling folder becomes one test executable "<label>_tests", but for the tests
# of the browser-mode program's variant (*_netquj_test.cpp), which the folder builds as a program of
# their own.
function(quj_add_gtest_dir label)
  cmake_parse_arguments(ARG "SHARED_PROCESS" "VARIANT" "LIBS" ${ARGN})
  set(shared)
  if(ARG_SHARED_PROCESS)
    set(shared SHARED_PROCESS)
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  list(FILTER srcs EXCLUDE REGEX "_netquj_test\\.cpp$")
  if(srcs)
    string(REPLACE "-" "_" tname "${label}_tests")
    quj_add_gtest(${tname} LABEL ${label} SOURCES ${srcs} LIBS ${ARG_LIBS} VARIANT ${ARG_VARIANT} ${shared})
  endif()
endfunction()

# The game's libraries, bottom layer first, and the browser's with the online task. A program links the
# top library of its variant and gets the rest through the links each library declares (quj_add_library
# LIBS): nothing is linked as a group, so a call that goes outside a library's declared links fails to
# link. .ci/check-layers checks the includes against the same links.
set(QUJ_GAME_LIBS platform k5w gxo state field hobi comm events coop menu script modes game)
set(QUJ_BROWSER_LIBS browser_host browser_loader browser_layout browser_script online)

# quj_link_game(<target> <quj|netquj>)
# Links a program or test with the whole game and the chosen program variant (an object library: the
# variant's records and hooks are in the program itself, whatever the order of the libraries).
function(quj_link_game target variant)
  if(variant STREQUAL "quj")
    target_link_libraries(${target} PRIVATE game quj_variant quj_online_task)
  elseif(variant STREQUAL "netquj")
    target_link_libraries(${target} PRIVATE game online netquj_variant netquj_online_task)
  else()
    message(FATAL_ERROR "quj_link_game: unknown variant ${variant}")
  endif()
endfunction()
