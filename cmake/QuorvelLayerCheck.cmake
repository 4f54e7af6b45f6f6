# One check that the include roots hold the layers: a probe that sees what the Common library
# sees (its include root and those of the libraries below it) builds when it includes from
# below and fails when it includes from ClientCommon above it. Neither probe is part of the
# normal build.
foreach(probe Downward Upward)
  add_library(layer_probe_${probe} OBJECT EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/cmake/layercheck/${probe}.cpp)
  target_link_libraries(layer_probe_${probe} PRIVATE common)
endforeach()
add_test(NAME IncludeLayers.UpwardIncludeFailsToBuild
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/layercheck/CheckLayers.cmake)
set_tests_properties(IncludeLayers.UpwardIncludeFailsToBuild PROPERTIES LABELS "Build" TIMEOUT 300)
