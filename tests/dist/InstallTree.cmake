# cmake -DBUILD=dir -DPREFIX=dir -P InstallTree.cmake: a fresh installation of
# the build tree into PREFIX, as `cmake --install` gives it to any prefix.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
