# VORN_SANITIZE: empty, "address" (address + undefined behaviour) or "thread".
set(VORN_SANITIZE "" CACHE STRING "Sanitizer build: address or thread")

if(VORN_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(VORN_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT VORN_SANITIZE STREQUAL "")
    message(FATAL_ERROR "Unknown VORN_SANITIZE value '${VORN_SANITIZE}'")
endif()
