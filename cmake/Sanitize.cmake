# PIPSTACK_SANITIZE builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report ends the program with an error, so a
# test that provokes one fails.
option(PIPSTACK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
# PIPSTACK_FUZZ (clang only) adds the coverage that libFuzzer steers by and
# builds the fuzz targets in fuzz/.
option(PIPSTACK_FUZZ "Build the libFuzzer targets (clang)" OFF)

if(PIPSTACK_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "PIPSTACK_FUZZ needs clang: configure with CXX=clang++")
endif()

if(PIPSTACK_SANITIZE OR PIPSTACK_FUZZ)
    set(pipstack_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    add_compile_options(${pipstack_sanitizers})
    add_link_options(${pipstack_sanitizers})
    if(PIPSTACK_FUZZ)
        add_compile_options(-fsanitize=fuzzer-no-link)
    endif()

    # Leaks inside the system's libraries (fontconfig, the Qt platform plugin)
    # are theirs; every other leak is a failure. CTest hands these settings to
    # every test it runs in this build folder.
    set(pipstack_sanitizer_env ${CMAKE_BINARY_DIR}/SanitizerEnvironment.cmake)
    file(WRITE ${pipstack_sanitizer_env}
        "set(ENV{ASAN_OPTIONS} \"detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1\")\n"
        "set(ENV{UBSAN_OPTIONS} \"print_stacktrace=1:halt_on_error=1\")\n"
        "set(ENV{LSAN_OPTIONS} \"suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0\")\n")
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES
        ${pipstack_sanitizer_env})
endif()
