# One library target per source folder. Sources are globbed so that adding a
# file to a folder needs no edit here.
# LAYERED_UNDER names a folder (root-relative) whose sub-folders are layers of
# one subsystem: the folder's sources may include headers below it only from
# their own folder and from the folders of their DEPS, and the build fails on
# any other (see orvanta_check_layer_includes).
function(orvanta_library target)
  cmake_parse_arguments(ARG "" "LAYERED_UNDER" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT sources)
    # A folder of headers only (or not written yet) is still a target others can link.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  else()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    orvanta_unity_sources(${target})
  endif()
  if(ARG_LAYERED_UNDER)
    orvanta_check_layer_includes(${target} ${ARG_LAYERED_UNDER} ${ARG_DEPS})
  endif()
endfunction()

# Every include is root-relative and the root is on every target's include
# path, so the compiler alone finds a header of any folder. For the layers of
# one subsystem (LAYERED_UNDER of orvanta_library) a check runs before the
# target compiles: an include of a header below LAYER whose folder is neither
# the target's own nor one of DEPS' fails the build, naming file and line.
function(orvanta_check_layer_includes target layer)
  file(RELATIVE_PATH own ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(allowed ${own})
  foreach(dep IN LISTS ARGN)
    if(TARGET ${dep})
      get_target_property(dir ${dep} SOURCE_DIR)
      file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} ${dir})
      list(APPEND allowed ${dir})
    endif()
  endforeach()
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  set(script ${PROJECT_SOURCE_DIR}/cmake/CheckLayerIncludes.cmake)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.layer-includes)
  # Lists travel as "|"-joined strings: a ";" would split the argument.
  string(JOIN "|" allowed_arg ${allowed})
  string(JOIN "|" files_arg ${files})
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DTARGET=${target} -DLAYER=${layer} -DALLOWED=${allowed_arg}
            -DFILES=${files_arg} -DROOT=${PROJECT_SOURCE_DIR} -P ${script}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${files} ${script}
    COMMENT "Checking the includes of ${target} against its layer"
    VERBATIM)
  add_custom_target(${target}_layer_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_layer_includes)
endfunction()

# The program of a test or benchmark, from SOURCES. A build that runs none of
# them (the clang pass: ORVANTA_TESTS_CHECK_ONLY) compiles their sources for
# the compiler's diagnostics alone: no code, no link, each source on its own
# with nothing ahead of it, so that one which does not include what it uses,
# or includes it in an order that breaks a later header (Xlib's macros before
# the test framework), fails there; the target orvanta_test_sources checks
# them all. PRECOMPILE names the framework's headers, which every source of
# the program includes: parsed once per program instead of once per source
# in the builds that make the programs. The check does without them: a
# precompiled header comes ahead of the source's own lines and would hide
# both faults (but where it is the source's first line:
# orvanta_precompile_leading_header).
#
# With ORVANTA_UNITY_TESTS (the sanitizer builds of scripts/test) the
# program's SOURCES are compiled in batches of ORVANTA_UNITY_BATCH, each batch
# as one translation unit: the framework's headers and templates are then
# parsed, instantiated and instrumented once per batch instead of once per
# source, which halves the sanitizer build's largest share. Sources added to
# the program later (generated or borrowed from tools) are compiled alone.
# The sources of one program therefore keep their file-local names apart;
# the clang pass's check (scripts/test runs it) still compiles each source on
# its own, so none relies on what an earlier one included.
function(orvanta_test_program target)
  cmake_parse_arguments(ARG "" "" "SOURCES;PRECOMPILE" ${ARGN})
  if(ORVANTA_TESTS_CHECK_ONLY)
    add_library(${target} OBJECT ${ARG_SOURCES})
    set_target_properties(${target} PROPERTIES ORVANTA_CHECK_ONLY ON)
    set_property(GLOBAL APPEND PROPERTY ORVANTA_CHECKED_PROGRAMS ${target})
    if(ARG_PRECOMPILE)
      orvanta_precompile_leading_header(${target} ${ARG_PRECOMPILE} SOURCES ${ARG_SOURCES})
    endif()
    return()
  endif()
  add_executable(${target} ${ARG_SOURCES})
  list(LENGTH ARG_SOURCES count)
  if(ORVANTA_UNITY_TESTS)
    orvanta_unity_batches(${target} ${ARG_SOURCES})
  elseif(ARG_PRECOMPILE AND count GREATER 2)
    target_precompile_headers(${target} PRIVATE ${ARG_PRECOMPILE})
  endif()
endfunction()

# The check's precompiled header: the framework's own header (HEADER, the
# first that the program's builds precompile) and nothing else, for those of
# SOURCES whose first line is its include. For them it stands for that very
# line, so it hides nothing; the other sources are compiled without it.
# Parsing the framework's header is about a third of what a source costs
# the check.
function(orvanta_precompile_leading_header target header)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  set(leading "")
  foreach(source IN LISTS ARG_SOURCES)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE path)
    # The first line that is neither blank nor a comment.
    file(STRINGS ${path} first REGEX "^[^/ \t]" LIMIT_COUNT 1)
    if(first STREQUAL "#include ${header}")
      list(APPEND leading ${source})
      # An edit of that line configures the build again.
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    else()
      set_source_files_properties(${source} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  list(LENGTH leading count)
  if(count GREATER 1)
    target_precompile_headers(${target} PRIVATE ${header})
  endif()
endfunction()

# orvanta_test_sources: every test and benchmark source checked (with
# ORVANTA_TESTS_CHECK_ONLY), without the tools and programs that the tests
# start. Called once every program is declared, so that the sources a
# program borrows from tools are checked with its own.
function(orvanta_add_test_source_check)
  if(NOT ORVANTA_TESTS_CHECK_ONLY)
    return()
  endif()
  get_property(programs GLOBAL PROPERTY ORVANTA_CHECKED_PROGRAMS)
  foreach(program IN LISTS programs)
    get_target_property(dir ${program} SOURCE_DIR)
    get_target_property(sources ${program} SOURCES)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir})
      set_source_files_properties(${source} TARGET_DIRECTORY ${program} PROPERTIES COMPILE_OPTIONS -fsyntax-only)
    endforeach()
  endforeach()
  add_custom_target(orvanta_test_sources)
  add_dependencies(orvanta_test_sources ${programs})
endfunction()

# What a test or benchmark program needs when it runs (programs it starts,
# the demo scene it reads), built before it. A build that only checks its
# sources runs nothing, and its check waits for none of them.
function(orvanta_run_dependencies target)
  if(NOT ORVANTA_TESTS_CHECK_ONLY)
    add_dependencies(${target} ${ARGN})
  endif()
endfunction()

set(ORVANTA_UNITY_BATCH 16 CACHE STRING "Sources per translation unit with ORVANTA_UNITY_TESTS or ORVANTA_UNITY_LIBRARIES")

# With ORVANTA_UNITY_LIBRARIES (the builds of scripts/test) the sources of a
# library (or of a tool program that writes documents) are compiled in
# batches of ORVANTA_UNITY_BATCH, each batch as one translation unit: the
# standard headers and the templates every source instantiates are
# then parsed and compiled once per batch, which takes about 60% off what
# the libraries cost those builds. What the batches must not change:
#  - a source that brings names or macros into every later line of its
#    batch (a using-directive, a #define or #undef, X's headers directly
#    or through GDK's) is compiled alone;
#  - the file-local names of one folder's sources are kept apart, and
#    scripts/unity-names refuses one that another source of the folder
#    names, where the batch would silently resolve that name to it.
# The clang pass (scripts/fuzz) then compiles every source that the build by
# hand compiles on its own, for diagnostics only (scripts/sources-alone), so
# none relies on what an earlier source of its batch included. Generated
# sources are compiled alone.
function(orvanta_unity_sources target)
  if(NOT ORVANTA_UNITY_LIBRARIES)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ORVANTA_UNITY_BATCH})
  # gcc takes a class that a source defines for one that a header defines
  # once the source is included into a batch, and then warns of each of its
  # members whose type is file-local: a warning about headers that the
  # build by hand would never give here.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} OUTPUT_VARIABLE path)
    get_source_file_property(generated ${path} TARGET_DIRECTORY ${target} GENERATED)
    set(alone ${generated})
    if(NOT generated)
      # The same lines that scripts/unity-names leaves out of its check.
      file(STRINGS ${path} leaking REGEX "^[ \t]*(using[ \t]+namespace[ \t]|#[ \t]*(define|undef)[ \t]|#[ \t]*include[ \t]*<(X11/|gdk/gdkx\\.h))"
           LIMIT_COUNT 1)
      if(leaking)
        set(alone ON)
      endif()
    endif()
    if(alone)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# Puts the given sources of target into unity groups of ORVANTA_UNITY_BATCH,
# in their listed order; the target's other sources stay out of them.
function(orvanta_unity_batches target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  set(index 0)
  foreach(source IN LISTS ARGN)
    math(EXPR batch "${index} / ${ORVANTA_UNITY_BATCH}")
    set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "${target}_${batch}")
    math(EXPR index "${index} + 1")
  endforeach()
endfunction()

# What the test programs' sources share: the test framework and the standard
# headers that nearly all of them include.
set(ORVANTA_TEST_PRECOMPILED <gtest/gtest.h> <gmock/gmock.h> <algorithm> <cmath> <cstdint>
    <functional> <memory> <string> <vector>)

# One GoogleTest executable per test folder; every *.cpp in it is a test source.
# SHARDS and COST: how many ctest tests run the program's cases (default 1)
# and how early they start; see orvanta_add_gtest_runs.
function(orvanta_test target)
  cmake_parse_arguments(ARG "" "SHARDS;COST" "DEPS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  orvanta_test_program(${target} SOURCES ${sources} PRECOMPILE ${ORVANTA_TEST_PRECOMPILED})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  orvanta_add_gtest_runs(${target} SHARDS "${ARG_SHARDS}" COST "${ARG_COST}" LABELS "${ARG_LABELS}")
endfunction()

# Registers a GoogleTest program with ctest as whole processes: one test that
# runs every case, or SHARDS tests that split the cases between them with
# GoogleTest's own sharding (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX), so that a
# parallel ctest spreads a long program over the cores. A process per case
# would pay the sanitizer build's start-up, the device and the loaded
# documents again for every case. A failing case names itself in the
# program's output ("[  FAILED  ] Suite.Case"). COST orders the start: ctest
# starts the costliest tests first, so a long one does not run alone at the
# end. The test runs in the program's source folder, where its data lies.
function(orvanta_add_gtest_runs target)
  cmake_parse_arguments(ARG "" "SHARDS;COST;TIMEOUT" "LABELS" ${ARGN})
  if(ORVANTA_TESTS_CHECK_ONLY)
    return()
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 1)
  endif()
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 900)
  endif()
  if(ARG_SHARDS EQUAL 1)
    add_test(NAME ${target} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    set_tests_properties(${target} PROPERTIES LABELS "${ARG_LABELS}" COST ${ARG_COST} TIMEOUT ${ARG_TIMEOUT})
    return()
  endif()
  math(EXPR last "${ARG_SHARDS} - 1")
  foreach(index RANGE ${last})
    set(name ${target}_shard${index})
    add_test(NAME ${name} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    set_tests_properties(${name} PROPERTIES
      LABELS "${ARG_LABELS}" COST ${ARG_COST} TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# One Google Benchmark executable per bench folder.
# SMOKE_GROUPS: benchmark filters that split the smoke run into tests of
# their own (${target}_smoke_1, _2, ...), which ctest can run side by side;
# together they cover every benchmark (a benchmark's runs that differ only in
# an argument may be left out, as its CMakeLists says).
function(orvanta_bench target)
  cmake_parse_arguments(ARG "" "" "DEPS;SMOKE_GROUPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  orvanta_test_program(${target} SOURCES ${sources} PRECOMPILE <benchmark/benchmark.h> <cstdint> <memory> <vector>)
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  if(ORVANTA_TESTS_CHECK_ONLY)
    return()
  endif()
  # Smoke run: every benchmark once, so a broken benchmark fails the test run.
  # Nothing is timed or compared here.
  if(NOT ARG_SMOKE_GROUPS)
    add_test(NAME ${target}_smoke COMMAND ${target} --benchmark_min_time=0)
    set_tests_properties(${target}_smoke PROPERTIES LABELS bench)
    return()
  endif()
  set(group 0)
  foreach(filter IN LISTS ARG_SMOKE_GROUPS)
    math(EXPR group "${group} + 1")
    add_test(NAME ${target}_smoke_${group} COMMAND ${target} --benchmark_min_time=0 "--benchmark_filter=${filter}")
    set_tests_properties(${target}_smoke_${group} PROPERTIES LABELS bench)
  endforeach()
endfunction()
