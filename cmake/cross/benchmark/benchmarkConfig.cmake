# Google Benchmark for the cross build: Debian ships it built for the host only, so the Windows
# build compiles Debian's source package of it (bench/wine_bench.sh fetches that) with the
# project's compiler.
set(TARVELIN_BENCHMARK_SOURCE "" CACHE PATH "Google Benchmark's source tree, for the cross build")
if(NOT TARVELIN_BENCHMARK_SOURCE)
  message(STATUS "benchmark: set TARVELIN_BENCHMARK_SOURCE (see bench/wine_bench.sh)")
  set(benchmark_FOUND FALSE)
  return()
endif()
if(NOT TARGET benchmark::benchmark)
  set(BENCHMARK_ENABLE_TESTING OFF CACHE BOOL "" FORCE)
  set(BENCHMARK_ENABLE_GTEST_TESTS OFF CACHE BOOL "" FORCE)
  set(BENCHMARK_ENABLE_INSTALL OFF CACHE BOOL "" FORCE)
  set(BENCHMARK_ENABLE_WERROR OFF CACHE BOOL "" FORCE)
  set(GIT_VERSION 0.0.0)  # a source package has no git history to take a version from
  add_subdirectory(${TARVELIN_BENCHMARK_SOURCE} ${CMAKE_BINARY_DIR}/google-benchmark
                   EXCLUDE_FROM_ALL)
  # Not our code: the project's warning flags (and -Werror) stay out of it.
  set_target_properties(benchmark benchmark_main PROPERTIES COMPILE_OPTIONS "-w")
endif()
set(benchmark_FOUND TRUE)
