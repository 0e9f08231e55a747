# Runs the two renderers and fails unless their outputs are identical.
execute_process(COMMAND ${FAST} OUTPUT_FILE ${OUT}.fast RESULT_VARIABLE rc1)
execute_process(COMMAND ${PLAIN} OUTPUT_FILE ${OUT}.plain RESULT_VARIABLE rc2)
if(NOT rc1 EQUAL 0 OR NOT rc2 EQUAL 0)
    message(FATAL_ERROR "renderer failed: ${rc1} ${rc2}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}.fast ${OUT}.plain
    RESULT_VARIABLE same)
if(NOT same EQUAL 0)
    message(FATAL_ERROR "SSE and plain peak detectors give different output")
endif()
