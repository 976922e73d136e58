# The tests, run by CTest (`make test`), and the exhaustive check of the engine's elementary
# functions, with the Linux build's output that the Windows module's test host compares with.
if(FERROLUME_BUILD_TESTS)
    add_subdirectory(tests)
    add_subdirectory(tools/check-math)
    add_subdirectory(tests/windows)
endif()
