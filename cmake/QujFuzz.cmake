# Fuzz targets of the readers of outside bytes (tests/fuzz/).
#
# A target is one source that defines LLVMFuzzerTestOneInput, compiled once and linked once:
# - by default: <name>_replay, the source with a small main (tests/fuzz/FuzzReplay.cpp) that feeds it
#   every file of its committed regression inputs (tests/fuzz/regressions/<name>/) and of its seed
#   corpus;
# - with -DQUJ_FUZZ=ON (clang only): <name>, a libFuzzer program. Every library of the build is then
#   compiled with the fuzzer's coverage instrumentation, and tests/fuzz/run-fuzzers.sh runs each
#   program for its fixed number of inputs from its seeds (fuzzers.list in the build folder). The
#   replay is then the libFuzzer program itself run over the same files once (-runs=0: it runs the
#   folders' inputs and ends, writing nothing), so the tree links each target once.
# Either way CTest runs the replay as <name>_replay under the target's subsystem label.
#
# Seeds: the files of the sample disc's staged tree that match DISC_SEEDS (globs from the disc's root)
# and what the seed writer (tests/fuzz/FuzzSeeds.cpp, over the writer tools' libraries) writes for the
# target, all in <build>/tests/fuzz/seeds/<name>/.

option(QUJ_FUZZ "Build the libFuzzer programs of tests/fuzz (clang)" OFF)
if(QUJ_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUJ_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

set(QUJ_FUZZ_SEEDS ${PROJECT_BINARY_DIR}/tests/fuzz/seeds)
# QUJ_FUZZ_SEEDS_FROM names the seed folder of another build tree of the same sources (CI: the GCC
# tree's): this tree then copies every target's seeds from it instead of making them with its own
# (instrumented, slower) seed writer, which it then does not build. The bytes are the same.
set(QUJ_FUZZ_SEEDS_FROM "" CACHE PATH "Fuzz seed folder of another build tree whose seeds this tree copies (empty: make them)")
if(QUJ_FUZZ_SEEDS_FROM AND NOT IS_DIRECTORY ${QUJ_FUZZ_SEEDS_FROM})
  message(FATAL_ERROR "QUJ_FUZZ_SEEDS_FROM: ${QUJ_FUZZ_SEEDS_FROM} is no folder (build the other tree first)")
endif()
set(QUJ_FUZZ_REGRESSIONS ${PROJECT_SOURCE_DIR}/tests/fuzz/regressions)
# a target's first regression folder made later configures the build again (the fuzz tree's replay
# names the folders that exist)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUJ_FUZZ_REGRESSIONS})
set(QUJ_FUZZ_STAGE ${PROJECT_BINARY_DIR}/disc/stage)
set_property(GLOBAL PROPERTY QUJ_FUZZ_ENTRIES "")

# quj_add_fuzz_target(<name> LABEL <label> SOURCE <file> [LIBS <lib>...] [VARIANT quj|netquj]
#                     [DISC_SEEDS <glob>...] [RUNS <inputs>] [DICT <file>])
# DICT names a libFuzzer dictionary (beside the target's source) that the libFuzzer program's runs use.
function(quj_add_fuzz_target name)
  cmake_parse_arguments(ARG "" "LABEL;SOURCE;VARIANT;RUNS;DICT" "LIBS;DISC_SEEDS" ${ARGN})
  if(NOT ARG_LABEL OR NOT ARG_SOURCE)
    message(FATAL_ERROR "quj_add_fuzz_target(${name}): LABEL and SOURCE are needed")
  endif()
  if(NOT ARG_RUNS)
    set(ARG_RUNS 20000)
  endif()
  set(seeds ${QUJ_FUZZ_SEEDS}/${name})
  set(regressions ${QUJ_FUZZ_REGRESSIONS}/${name})

  # the seed corpus: disc files, then what the seed writer writes
  set(stamp ${QUJ_FUZZ_SEEDS}/${name}.stamp)
  if(QUJ_FUZZ_SEEDS_FROM)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${seeds}
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${QUJ_FUZZ_SEEDS_FROM}/${name} ${seeds}
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS ${QUJ_FUZZ_SEEDS_FROM}/${name}.stamp
      COMMENT "Copying the seeds of ${name} from ${QUJ_FUZZ_SEEDS_FROM}"
      VERBATIM)
  else()
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${seeds}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${seeds}
      COMMAND ${CMAKE_COMMAND} -DSTAGE=${QUJ_FUZZ_STAGE} -DOUT=${seeds} "-DGLOBS=${ARG_DISC_SEEDS}"
              -P ${PROJECT_SOURCE_DIR}/cmake/QujFuzzDiscSeeds.cmake
      COMMAND quj_fuzz_seeds ${name} ${seeds}
      COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
      DEPENDS quj_disc quj_fuzz_seeds ${PROJECT_SOURCE_DIR}/cmake/QujFuzzDiscSeeds.cmake
      COMMENT "Seeds of ${name}"
      VERBATIM)
  endif()
  add_custom_target(${name}_seeds ALL DEPENDS ${stamp})

  # the target's source, with the includes and definitions of the libraries it links
  add_library(${name}_input OBJECT ${ARG_SOURCE})
  target_include_directories(${name}_input PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name}_input PRIVATE ${ARG_LIBS})
  if(ARG_VARIANT)
    quj_link_game(${name}_input ${ARG_VARIANT})
  endif()
  if(QUJ_FUZZ)
    set(exe ${name})
    add_executable(${exe} $<TARGET_OBJECTS:${name}_input>)
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
  else()
    # the replay's main, shared by every target
    if(NOT TARGET quj_fuzz_replay_main)
      add_library(quj_fuzz_replay_main OBJECT ${PROJECT_SOURCE_DIR}/tests/fuzz/FuzzReplay.cpp)
    endif()
    set(exe ${name}_replay)
    add_executable(${exe} $<TARGET_OBJECTS:${name}_input> $<TARGET_OBJECTS:quj_fuzz_replay_main>)
  endif()
  set_target_properties(${exe} PROPERTIES LINKER_LANGUAGE CXX)
  target_link_libraries(${exe} PRIVATE ${ARG_LIBS})
  if(ARG_VARIANT)
    quj_link_game(${exe} ${ARG_VARIANT})
  endif()
  add_dependencies(${exe} ${name}_seeds)

  if(QUJ_FUZZ)
    # libFuzzer refuses a folder that does not exist: the regression inputs only where there are some.
    # The seeds come first, as libFuzzer's output folder would be the first (with -runs=0 it writes none).
    set(folders ${seeds})
    if(EXISTS ${regressions})
      list(APPEND folders ${regressions})
    endif()
    add_test(NAME ${name}_replay COMMAND ${name} -runs=0 -seed=1 -timeout=120 -rss_limit_mb=4096 ${folders})
  else()
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${regressions} ${seeds})
  endif()
  set_tests_properties(${name}_replay PROPERTIES LABELS ${ARG_LABEL})
  if(QUJ_FUZZ)
    set(entry "${name} $<TARGET_FILE:${name}> ${ARG_RUNS} ${seeds} ${regressions}")
    if(ARG_DICT)
      string(APPEND entry " ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_DICT}")
    endif()
    set_property(GLOBAL APPEND PROPERTY QUJ_FUZZ_ENTRIES "${entry}")
  endif()
endfunction()

# quj_write_fuzz_list(): after the last target, the list that tests/fuzz/run-fuzzers.sh reads (one line
# a program: name, program, inputs, seed folder, regression folder, and its dictionary when it has one).
function(quj_write_fuzz_list)
  get_property(entries GLOBAL PROPERTY QUJ_FUZZ_ENTRIES)
  list(JOIN entries "\n" content)
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/tests/fuzz/fuzzers.list CONTENT "${content}\n")
endfunction()
