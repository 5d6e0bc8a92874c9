# What keeps a build from empty folders cheap on a small machine.

# Sources of a target compile a few at a time as one unit, so the templates they share (Qt,
# GoogleTest, nlohmann json, the standard library) are instantiated and emitted once per unit.
set(CMAKE_UNITY_BUILD ON)
set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)

# lld links the many test programs in a fraction of the time the default linker takes.
add_link_options(-fuse-ld=lld)

# Code that never ships (tests, the test kit, the development core, benchmarks) and every
# instrumented build compile at -Og with line tables only: optimised enough for the sanitizers and
# readable stack traces, at half the cost of -O1 once UBSan instruments the code.
set(HALVANE_LIGHT_OPTIONS -Og -g1)
if(HALVANE_SANITIZE OR HALVANE_FUZZ)
  add_compile_options(${HALVANE_LIGHT_OPTIONS})
endif()
