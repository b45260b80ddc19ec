# Helpers of the pure code, included by both builds (the MinGW build at the top level and the
# native build in native/).
#
# corvane_logic_tests(FOLDER SOURCES... [LIBS ...] [FIXTURES_OF TEST])
#   The test cases of a subsystem's pure code, as the object library FOLDER_logic_cases. The
#   subsystem's test binary links it in the MinGW build (run under Wine); the native build makes
#   a test binary of its own from it, FOLDER_logic_tests, run under ASan and UBSan. Called once,
#   from the test folder's logic.cmake; sources are named from that file's folder.
#   FIXTURES_OF: the cases read fixture files that the MinGW build's generators write into the
#   folder of its test TEST; the native binary runs in that folder (the MinGW build comes
#   first in every run of both).

function(corvane_logic_tests folder)
    cmake_parse_arguments(T "" "FIXTURES_OF" "SOURCES;LIBS" ${ARGN})
    list(APPEND T_SOURCES ${T_UNPARSED_ARGUMENTS})
    list(TRANSFORM T_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
    set(name ${folder}_logic_cases)
    add_library(${name} OBJECT ${T_SOURCES})
    target_link_libraries(${name} PUBLIC GTest::gtest ${T_LIBS})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_LIST_DIR})
    set_property(GLOBAL APPEND PROPERTY CORVANE_LOGIC_TESTS ${folder})
    set_property(TARGET ${name} PROPERTY CORVANE_FIXTURES_OF "${T_FIXTURES_OF}")
endfunction()
