# One static library per folder, one GoogleTest executable per library.
#
#   quorvel_library(<target> LABEL <top folder> [DEPS <libs...>])
#
# Takes every .cpp/.h of the calling folder; a tests/ subfolder becomes <target>_tests,
# registered with CTest and labelled with the top folder.

set(QUORVEL_INCLUDE_ROOTS ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/Platform)

function(quorvel_library target)
  cmake_parse_arguments(QL "" "LABEL" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${QUORVEL_INCLUDE_ROOTS})
  target_link_libraries(${target} PUBLIC ${QL_DEPS})
  if(QUORVEL_BUILD_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    file(GLOB test_srcs CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.h)
    if(test_srcs)
      add_executable(${target}_tests ${test_srcs})
      target_link_libraries(${target}_tests PRIVATE ${target} ${QL_TEST_DEPS}
                            Qt6::Test GTest::gtest GTest::gmock quorvel_test_main)
      target_include_directories(${target}_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
      gtest_discover_tests(${target}_tests
        DISCOVERY_TIMEOUT 120
        PROPERTIES LABELS "${QL_LABEL}" TIMEOUT 300
                   ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
  endif()
endfunction()
