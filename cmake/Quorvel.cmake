# One static library per folder, one GoogleTest executable per library.
#
#   quorvel_library(<target> LABEL <top folder> [DEPS <libs...>] [TEST_DEPS <libs...>])
#
# Takes every .cpp/.h of the calling folder; a tests/ subfolder becomes <target>_tests,
# registered with CTest and labelled with the top folder.
#
# Layers: a library sees only its own folder and the folders of the Quorvel libraries it
# depends on (directly or through them). Each library gets a generated include root in the
# build tree, <build>/include-roots/<target>, holding one link per visible folder under the
# name the includes spell it: Platform/<x> as "<x>" ("vcl/X.h"), any other folder by its
# path below the source root ("Common/X.h", "Source/shell/X.h"). An include of a folder
# above the library finds nothing there and fails to build. New files need no edits here.

# Precompiled headers: one per kind of target, built once and reused by every target of that
# kind. A header is reused only where the consumer defines every macro its owner defined, so each
# owner links no more than the Qt modules its headers need.
set(QUORVEL_PCH_HEADERS
    <algorithm> <functional> <memory> <optional> <vector>
    <QByteArray> <QDateTime> <QHash> <QList> <QMap> <QObject> <QPointer> <QString> <QStringList> <QVariant>)

# Batches of .cpp files compiled as one translation unit (cmake/unity_groups.py keeps files whose
# file-local names meet apart). OFF compiles every file on its own.
option(QUORVEL_UNITY_BUILD "Compile each library's sources in batches" ON)
set(QUORVEL_UNITY_BATCH 8 CACHE STRING "Most .cpp files in one unity batch")
# The system's interpreter first: a version manager's shim costs a second per call.
find_program(QUORVEL_PYTHON NAMES python3 HINTS /usr/bin REQUIRED)

# The tests of a GoogleTest executable as ctest runs them: up to QUORVEL_TEST_BATCH tests of one
# suite in one process (cmake/gtest_batches.py), listed after each build of the executable. A
# process start and a suite's shared set-up were most of a short test's time. 1 runs each test
# in a process of its own; `<executable> --gtest_filter=Suite.Test` runs one test.
set(QUORVEL_TEST_BATCH 8 CACHE STRING "Most tests of one suite run in one test process")
function(quorvel_test_batches target)
  cmake_parse_arguments(QB "" "TIMEOUT;BATCH" "LABELS" ${ARGN})
  if(NOT QB_BATCH)
    set(QB_BATCH ${QUORVEL_TEST_BATCH})
  endif()
  string(REPLACE ";" "," labels "${QB_LABELS}")
  set(listed ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${QUORVEL_PYTHON} ${CMAKE_SOURCE_DIR}/cmake/gtest_batches.py --exe $<TARGET_FILE:${target}>
            --out ${listed} --batch ${QB_BATCH} --workdir ${CMAKE_CURRENT_BINARY_DIR}
            --labels "${labels}" --timeout ${QB_TIMEOUT} --environment QT_QPA_PLATFORM=offscreen
    BYPRODUCTS ${listed}
    VERBATIM)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(WRITE ${include}
       "if(EXISTS \"${listed}\")\n  include(\"${listed}\")\nelse()\n  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# How an include names the folder ADIR.
function(quorvel_include_spelling dir out)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
  if(rel MATCHES "^Platform/(.+)$")
    set(rel ${CMAKE_MATCH_1})
  endif()
  set(${out} ${rel} PARENT_SCOPE)
endfunction()

# The folders a library made by quorvel_library sees: its own and those of its Quorvel deps.
function(quorvel_visible_folders out own)
  set(folders ${own})
  foreach(dep ${ARGN})
    if(TARGET ${dep})
      get_target_property(seen ${dep} QUORVEL_VISIBLE_FOLDERS)
      if(seen)
        list(APPEND folders ${seen})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# Makes the include root of TARGET from FOLDERS and gives it to the target and its users.
function(quorvel_include_root target)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  # Parents first: a folder inside another (AccountingInterface/CustomExport) is reached through
  # its parent's link and gets none of its own.
  set(dirs ${ARGN})
  list(SORT dirs)
  foreach(dir ${dirs})
    quorvel_include_spelling(${dir} spelling)
    if(EXISTS ${root}/${spelling})
      continue()
    endif()
    get_filename_component(parent ${root}/${spelling} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${dir} ${root}/${spelling} SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
  set_target_properties(${target} PROPERTIES QUORVEL_VISIBLE_FOLDERS "${ARGN}")
endfunction()

# The owner of the precompiled header of KIND (core, sql, widgets, tests), made on first use.
function(quorvel_pch_owner kind out)
  set(owner quorvel_pch_${kind})
  if(NOT TARGET ${owner})
    set(src ${CMAKE_BINARY_DIR}/quorvel_pch_${kind}.cpp)
    if(NOT EXISTS ${src})
      file(WRITE ${src} "// Builds the shared precompiled header.\n")
    endif()
    add_library(${owner} STATIC ${src})
    set_target_properties(${owner} PROPERTIES AUTOMOC OFF)
    set(headers ${QUORVEL_PCH_HEADERS})
    if(kind STREQUAL "core")
      target_link_libraries(${owner} PRIVATE Qt6::Core)
    elseif(kind STREQUAL "sql")
      target_link_libraries(${owner} PRIVATE Qt6::Sql)
      list(APPEND headers <QSqlDatabase> <QSqlQuery>)
    else()
      target_link_libraries(${owner} PRIVATE Qt6::Widgets)
      list(APPEND headers <QWidget>)
      if(kind STREQUAL "tests")
        # QTest stays out: what it declares depends on the Qt modules each test links.
        target_link_libraries(${owner} PRIVATE GTest::gtest)
        list(APPEND headers <gtest/gtest.h>)
      endif()
    endif()
    target_precompile_headers(${owner} PRIVATE ${headers})
  endif()
  set(${out} ${owner} PARENT_SCOPE)
endfunction()

# The shared precompiled header for TARGET, chosen by the Qt modules it uses.
function(quorvel_precompile target)
  if("Qt6::Widgets" IN_LIST ARGN)
    quorvel_pch_owner(widgets owner)
  elseif("Qt6::Sql" IN_LIST ARGN)
    quorvel_pch_owner(sql owner)
  else()
    quorvel_pch_owner(core owner)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()

# The unity batches of every folder, worked out once per configure and again whenever a .cpp
# changes (a new file-local name may part two files).
if(QUORVEL_UNITY_BUILD)
  set(QUORVEL_UNITY_FILE ${CMAKE_BINARY_DIR}/quorvel_unity_groups.cmake)
  execute_process(
    COMMAND ${QUORVEL_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/unity_groups.py ${QUORVEL_UNITY_BATCH}
            ${QUORVEL_UNITY_FILE} ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake/unity_groups.py failed")
  endif()
  include(${QUORVEL_UNITY_FILE})
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${QUORVEL_UNITY_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/unity_groups.py)
endif()

# Compiles TARGET's sources from FOLDER in the batches worked out above.
function(quorvel_unity target folder)
  if(NOT QUORVEL_UNITY_BUILD)
    return()
  endif()
  foreach(entry ${QUORVEL_UNITY_GROUPS_${folder}})
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 file)
    list(LENGTH parts n)
    if(n GREATER 1)
      list(GET parts 1 group)
      if(NOT group STREQUAL "")
        set_source_files_properties(${file} PROPERTIES UNITY_GROUP ${target}_${group})
      endif()
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

function(quorvel_library target)
  cmake_parse_arguments(QL "" "LABEL" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${srcs})
  quorvel_visible_folders(folders ${CMAKE_CURRENT_SOURCE_DIR} ${QL_DEPS})
  quorvel_include_root(${target} ${folders})
  target_link_libraries(${target} PUBLIC ${QL_DEPS})
  quorvel_precompile(${target} ${QL_DEPS})
  quorvel_unity(${target} ${CMAKE_CURRENT_SOURCE_DIR})
  if(QUORVEL_BUILD_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    file(GLOB test_srcs CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
    if(test_srcs)
      add_executable(${target}_tests ${test_srcs})
      target_link_libraries(${target}_tests PRIVATE ${target} ${QL_TEST_DEPS}
                            Qt6::Test GTest::gtest GTest::gmock quorvel_test_main)
      target_include_directories(${target}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
      quorvel_pch_owner(tests test_pch)
      target_precompile_headers(${target}_tests REUSE_FROM ${test_pch})
      quorvel_unity(${target}_tests ${CMAKE_CURRENT_SOURCE_DIR}/tests)
      quorvel_test_batches(${target}_tests LABELS "${QL_LABEL}" TIMEOUT 300)
    endif()
  endif()
endfunction()

# A part of the client built as a Qt plugin module of its own, which the client loads when a
# window first needs it (ClientCommon/uLateModule): the libraries the module links cost the
# program nothing at start.
#
#   quorvel_late_module(<name> [DEPS <libs...>])
#
# <name> is an interface library of the folder's headers, for the libraries that use the
# module through the interfaces declared there; libquorvel-<name>.so, the module itself, is
# made of the folder's .cpp files and written beside the client (QUORVEL_MODULE_DIR). The
# client and the test executables that load it depend on quorvel-<name>.
set(QUORVEL_MODULE_DIR ${CMAKE_BINARY_DIR}/App)
function(quorvel_late_module name)
  cmake_parse_arguments(QM "" "" "DEPS" ${ARGN})
  add_library(${name} INTERFACE)
  quorvel_include_root(${name} ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(quorvel-${name} MODULE ${srcs})
  target_link_libraries(quorvel-${name} PRIVATE ${name} ${QM_DEPS})
  set_target_properties(quorvel-${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${QUORVEL_MODULE_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# A test executable that loads the late modules MODULES from where the build writes them: it
# is built after them and finds their folder as QUORVEL_MODULE_DIR.
function(quorvel_test_loads_modules target)
  foreach(module ${ARGN})
    add_dependencies(${target} quorvel-${module})
  endforeach()
  target_compile_definitions(${target} PRIVATE QUORVEL_MODULE_DIR="${QUORVEL_MODULE_DIR}")
endfunction()
