# Test helpers shared by every subsystem.
#
# corvane_test(NAME SOURCES... [LIBS ...] [DATA files...] [SCREEN])
#   One GoogleTest binary, registered as one ctest test (one Wine process per binary).
#   The binary runs in its own folder, where DATA files are copied.
#   SCREEN: the test captures windows from the shared virtual screen, so it runs alone among
#   such tests (overlapping windows would spoil each other's captures). Every test that runs
#   the host through corvane_host_run is one.
#
# corvane_shader_entries(FILE path ENTRIES stage:name ...)
#   Registers the entry points of an HLSL file (stage vs, ps or gs). Vertex and pixel
#   entries are compiled by the shader check under Wine; geometry entries are parsed by
#   glslang's HLSL front end, because Wine's compiler cannot take them.
#
# corvane_windows_binary(target)
#   Registers a binary whose imports are checked for MinGW runtime DLLs.
#
# corvane_benchmark(target [ARGS ...])
#   A benchmark program: ./corvane bench runs it under Wine in its output folder with ARGS and
#   gathers the figures it reports (tests/support/BenchReport.h) into one table. Not a ctest
#   test. Registers it as a Windows binary too.

function(corvane_windows_binary target)
    set_property(GLOBAL APPEND PROPERTY CORVANE_WINDOWS_BINARIES "$<TARGET_FILE:${target}>")
endfunction()

function(corvane_benchmark target)
    list(JOIN ARGN " " arguments)
    set_property(GLOBAL APPEND PROPERTY CORVANE_BENCHMARKS
        "$<TARGET_FILE_DIR:${target}>|$<TARGET_FILE_NAME:${target}>|${arguments}")
    corvane_windows_binary(${target})
endfunction()

function(corvane_test name)
    cmake_parse_arguments(T "SCREEN" "" "SOURCES;LIBS;DATA" ${ARGN})
    list(APPEND T_SOURCES ${T_UNPARSED_ARGUMENTS})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE GTest::gtest_main ${T_LIBS})
    set(dir ${CMAKE_BINARY_DIR}/tests/${name})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir})
    foreach(file IN LISTS T_DATA)
        get_filename_component(base ${file} NAME)
        configure_file(${file} ${dir}/${base} COPYONLY)
    endforeach()
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${dir})
    if(T_SCREEN OR "corvane_host_run" IN_LIST T_LIBS)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK corvane_screen)
    endif()
    corvane_windows_binary(${name})
endfunction()

function(corvane_shader_entries)
    cmake_parse_arguments(S "" "FILE" "ENTRIES" ${ARGN})
    get_filename_component(path ${S_FILE} ABSOLUTE)
    foreach(entry IN LISTS S_ENTRIES)
        string(REPLACE ":" ";" parts ${entry})
        list(GET parts 0 stage)
        list(GET parts 1 name)
        if(NOT stage MATCHES "^(vs|ps|gs)$")
            message(FATAL_ERROR "shader entry ${entry} of ${path}: stage must be vs, ps or gs")
        endif()
        set_property(GLOBAL APPEND PROPERTY CORVANE_SHADER_ENTRIES "${stage} ${name} ${path}")
    endforeach()
endfunction()

# Called once at the end of the top-level list: writes the registries and adds their tests.
function(corvane_finish_checks)
    get_property(entries GLOBAL PROPERTY CORVANE_SHADER_ENTRIES)
    list(JOIN entries "\n" text)
    file(WRITE ${CMAKE_BINARY_DIR}/tests/shader_entries.txt "${text}\n")
    add_test(NAME geometry_shaders
        COMMAND ${CMAKE_COMMAND} -DLIST=${CMAKE_BINARY_DIR}/tests/shader_entries.txt
                -DGLSLANG=glslangValidator -DWORK=${CMAKE_BINARY_DIR}/tests/geometry_shaders
                -P ${PROJECT_SOURCE_DIR}/cmake/check_geometry_shaders.cmake)

    # The native build's tests (tools/root/build makes it in native/ of this folder), as one
    # test of this run, so that the run's closing lines count them too.
    add_test(NAME native_tests
        COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${CMAKE_BINARY_DIR}/native --output-on-failure
                --parallel 4)

    # The packaged effect files' entries, compiled by the shader check from the package.
    get_property(entries GLOBAL PROPERTY CORVANE_PACKAGE_SHADER_ENTRIES)
    list(JOIN entries "\n" text)
    file(WRITE ${CMAKE_BINARY_DIR}/tests/package_shader_entries.txt "${text}\n")
    add_test(NAME package_shaders
        COMMAND shader_tests --gtest_brief=1
                --gtest_filter=ShaderCheck.EveryVertexAndPixelEntryCompiles
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests/shader_tests)
    set_tests_properties(package_shaders PROPERTIES
        ENVIRONMENT "CORVANE_SHADER_LIST=../package_shader_entries.txt")

    get_property(benchmarks GLOBAL PROPERTY CORVANE_BENCHMARKS)
    list(JOIN benchmarks "\n" text)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/tests/benchmarks.txt CONTENT "${text}\n")

    get_property(binaries GLOBAL PROPERTY CORVANE_WINDOWS_BINARIES)
    list(JOIN binaries "\n" text)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/tests/windows_binaries.txt CONTENT "${text}\n")
    add_test(NAME runtime_imports
        COMMAND ${CMAKE_COMMAND} -DLIST=${CMAKE_BINARY_DIR}/tests/windows_binaries.txt
                -DOBJDUMP=x86_64-w64-mingw32-objdump
                -P ${PROJECT_SOURCE_DIR}/cmake/check_imports.cmake)
endfunction()
