# Checks that the include roots hold the layers: a probe that sees what the Common library
# sees (its include root and those of the libraries below it) builds when it includes from
# below and fails when it includes from ClientCommon above it. Neither probe is part of the
# normal build. Pricing sits at the platform's level: its probes see what the pricing library
# sees, and its upward probe reaches into Common.
foreach(probe Downward Upward)
  add_library(layer_probe_${probe} OBJECT EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/cmake/layercheck/${probe}.cpp)
  target_link_libraries(layer_probe_${probe} PRIVATE common)
  add_library(layer_probe_Pricing${probe} OBJECT EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/cmake/layercheck/Pricing${probe}.cpp)
  target_link_libraries(layer_probe_Pricing${probe} PRIVATE pricing)
endforeach()
add_test(NAME IncludeLayers.UpwardIncludeFailsToBuild
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/layercheck/CheckLayers.cmake)
set_tests_properties(IncludeLayers.UpwardIncludeFailsToBuild PROPERTIES LABELS "Build" TIMEOUT 300)
