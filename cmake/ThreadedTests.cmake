# The tests of code that runs threads, which the ThreadSanitizer run (scripts/test.sh) builds through the target
# threaded_tests and runs by their label, threaded: one call gives a program both, so that the two lists agree.
add_custom_target(threaded_tests)

# discover_threaded_tests(TARGET [gtest_discover_tests arguments...]): discovers TARGET's tests, labelled threaded,
# and makes threaded_tests build TARGET.
function(discover_threaded_tests target)
    cmake_parse_arguments(PARSE_ARGV 1 discover "" "" PROPERTIES)
    gtest_discover_tests(${target} ${discover_UNPARSED_ARGUMENTS} PROPERTIES ${discover_PROPERTIES} LABELS threaded)
    add_dependencies(threaded_tests ${target})
endfunction()
