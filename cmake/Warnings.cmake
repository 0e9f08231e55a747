# Warning flags for our own targets; third-party headers come in as SYSTEM.
option(VORN_WERROR "Treat warnings as errors" OFF)

function(vorn_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)
    if(VORN_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
