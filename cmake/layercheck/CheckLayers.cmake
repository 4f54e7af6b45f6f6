# cmake -DBUILD_DIR=<build> -P CheckLayers.cmake: the downward probe builds, the upward one
# fails because its header is not found (and not for another reason).
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target layer_probe_Downward
                RESULT_VARIABLE down OUTPUT_VARIABLE down_out ERROR_VARIABLE down_out)
if(NOT down EQUAL 0)
  message(FATAL_ERROR "an include from below failed to build:\n${down_out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target layer_probe_Upward
                RESULT_VARIABLE up OUTPUT_VARIABLE up_out ERROR_VARIABLE up_out)
if(up EQUAL 0)
  message(FATAL_ERROR "an include from the layer above built")
endif()
if(NOT up_out MATCHES "ClientCommon/UdmDBFuncs.h: No such file")
  message(FATAL_ERROR "the upward probe failed for another reason:\n${up_out}")
endif()
message(STATUS "upward include refused: ClientCommon/UdmDBFuncs.h not found from Common")

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target layer_probe_PricingDownward
                RESULT_VARIABLE down OUTPUT_VARIABLE down_out ERROR_VARIABLE down_out)
if(NOT down EQUAL 0)
  message(FATAL_ERROR "an include of Pricing from the platform failed to build:\n${down_out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target layer_probe_PricingUpward
                RESULT_VARIABLE up OUTPUT_VARIABLE up_out ERROR_VARIABLE up_out)
if(up EQUAL 0)
  message(FATAL_ERROR "an include of Common from Pricing built")
endif()
if(NOT up_out MATCHES "Common/qmClasses.h: No such file")
  message(FATAL_ERROR "the Pricing upward probe failed for another reason:\n${up_out}")
endif()
message(STATUS "upward include refused: Common/qmClasses.h not found from Pricing")
