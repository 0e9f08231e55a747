# JUCE 7 (Debian's juce-modules-source) for Halvane: the package, the settings every JUCE target
# of the reverb shares, and the helpers for the libraries and test programs that share the
# plug-in's compiled JUCE.
#
# JUCE's modules are compiled into each target that links them, with that target's settings.
# They are compiled once, into the plug-in's shared code (target Halvane, reverb/plugin); the
# libraries reverb_plugin, reverb_editor and reverb_themes are object libraries compiled with the
# shared code's own definitions and archived into it, and the unit test programs link the shared
# code. Only halvane_host_tests builds JUCE again: it hosts plug-ins, which the plug-in must not.
find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(JUCE_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)

get_target_property(JUCE_MODULES_DIR juce::juce_core INTERFACE_JUCE_MODULE_PATH)

# Settings shared by every JUCE target of the reverb: JUCE headers as system headers, our
# warnings on our own sources only (the sources given), no network or web components, the
# system codec libraries.
function(halvane_juce_target target)
    target_include_directories(${target} SYSTEM PRIVATE ${JUCE_MODULES_DIR})
    target_compile_definitions(${target} PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_USE_XRANDR=0
        JUCE_USE_XINERAMA=0)
    target_link_libraries(${target} PRIVATE PkgConfig::JUCE_CODECS vorn::reverb_dsp)
    foreach(source IN LISTS ARGN)
        if(source MATCHES "\\.cpp$")
            set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES
                COMPILE_OPTIONS "-Wall;-Wextra;-Wpedantic;-Wshadow;-Wnon-virtual-dtor;-Woverloaded-virtual;$<$<BOOL:${VORN_WERROR}>:-Werror>")
        endif()
    endforeach()
endfunction()

# halvane_library(<name> SOURCES ...)
# An object library of the plug-in's shared code: compiled with exactly the shared code's
# definitions and options, as its own sources would be, and archived into it.
function(halvane_library name)
    cmake_parse_arguments(L "" "" "SOURCES" ${ARGN})
    add_library(${name} OBJECT ${L_SOURCES})
    add_library(vorn::${name} ALIAS ${name})
    target_include_directories(${name} SYSTEM PRIVATE ${JUCE_MODULES_DIR})
    target_compile_definitions(${name} PRIVATE
        $<TARGET_GENEX_EVAL:Halvane,$<TARGET_PROPERTY:Halvane,COMPILE_DEFINITIONS>>)
    target_link_libraries(${name} PRIVATE juce::juce_recommended_config_flags)
    set_target_properties(${name} PROPERTIES
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    vorn_warnings(${name})
endfunction()

# halvane_add_test(<name> SOURCES ... [LABELS ...])
# A GoogleTest program on the plug-in's shared code (JUCE, the libraries and the product), with
# the JUCE test entry; every test case becomes a ctest entry run in the build folder.
function(halvane_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/reverb/plugin/tests/TestMain.cpp)
    target_include_directories(${name} SYSTEM PRIVATE ${JUCE_MODULES_DIR})
    target_link_libraries(${name} PRIVATE Halvane GTest::gtest GTest::gmock)
    vorn_warnings(${name})
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        DISCOVERY_TIMEOUT 120
        PROPERTIES LABELS "${T_LABELS}")
endfunction()
