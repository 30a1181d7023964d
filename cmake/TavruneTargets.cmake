# Shared compile settings and the helper that turns one folder of src/ into one library.

add_library(tavrune_options INTERFACE)
# No fused multiply-add contraction: ray tests and noise must round the same at every call site.
target_compile_options(tavrune_options INTERFACE -Wall -Wextra -ffp-contract=off)
if(TAVRUNE_WERROR)
  target_compile_options(tavrune_options INTERFACE -Werror)
  # GCC 12 at -O3 reports overlaps that cannot happen in std::string's inlined copies
  # ("text" + string) and reads of value-initialised vector-extension members as uninitialised;
  # they stay warnings, so a Release build still builds.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(tavrune_options INTERFACE -Wno-error=restrict -Wno-error=maybe-uninitialized)
  endif()
endif()
if(TAVRUNE_SANITIZE)
  target_compile_options(tavrune_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tavrune_options INTERFACE -fsanitize=address,undefined)
endif()
target_include_directories(tavrune_options INTERFACE ${PROJECT_SOURCE_DIR}/src)

# tavrune_module(NAME dir DEPS ...): a library from every source under src/<dir>,
# with the alias tavrune::<name>. New files are picked up without editing CMake.
function(tavrune_module name dir)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/src/${dir}/*.c)
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX ${ARG_EXCLUDE})
  endif()
  if(NOT sources)
    # A folder with headers only so far.
    add_library(tavrune_${name} INTERFACE)
    add_library(tavrune::${name} ALIAS tavrune_${name})
    target_link_libraries(tavrune_${name} INTERFACE tavrune_options ${ARG_DEPS})
    return()
  endif()
  add_library(tavrune_${name} STATIC ${sources})
  add_library(tavrune::${name} ALIAS tavrune_${name})
  target_link_libraries(tavrune_${name} PUBLIC tavrune_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# tavrune_tests(name dir DEPS ...): one GoogleTest executable from every test source under tests/<dir>.
function(tavrune_tests name dir)
  cmake_parse_arguments(ARG "" "LABEL" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
  target_link_libraries(${name} PRIVATE tavrune_options ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE TAVRUNE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             TAVRUNE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  set(label unit)
  if(ARG_LABEL)
    set(label ${ARG_LABEL})
  endif()
  # Each test executable runs in a folder of its own, so the log files the tests write never
  # land in the source tree or collide between executables run in parallel.
  set(run_dir ${CMAKE_CURRENT_BINARY_DIR}/${name}-run)
  file(MAKE_DIRECTORY ${run_dir})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${run_dir}
    PROPERTIES LABELS ${label}
    DISCOVERY_TIMEOUT 60)
endfunction()
