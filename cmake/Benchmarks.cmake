# The benchmarks: figures printed by `make bench`, never pass or fail.
option(FERROLUME_BUILD_BENCHMARKS "Build the benchmarks" ON)
if(FERROLUME_BUILD_BENCHMARKS)
    add_subdirectory(bench)
endif()
