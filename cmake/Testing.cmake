# Helpers for library tests, plug-in modules and benchmarks.
include(GoogleTest)

# vorn_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...])
# One GoogleTest executable; every test case becomes a ctest entry.
function(vorn_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    vorn_warnings(${name})
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        DISCOVERY_TIMEOUT 120
        PROPERTIES LABELS "${T_LABELS}")
    # The tsan preset builds only the executables labelled for it.
    if("tsan" IN_LIST T_LABELS)
        add_dependencies(tsan_tests ${name})
    endif()
endfunction()

# vorn_plugin_module(<target> EXPORTS <version-script>)
# A loadable module that exports only what the version script names.
function(vorn_plugin_module target)
    cmake_parse_arguments(P "" "EXPORTS" "" ${ARGN})
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_link_options(${target} PRIVATE -Wl,--no-undefined
        -Wl,--version-script=${P_EXPORTS})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${P_EXPORTS})
endfunction()

# vorn_add_benchmark(<name> SOURCES ... [LIBS ...])
function(vorn_add_benchmark name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT BUILD_BENCHMARKS)
        return()
    endif()
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
    vorn_warnings(${name})
endfunction()
