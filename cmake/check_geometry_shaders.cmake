# Parses every registered geometry-shader entry point with glslang's HLSL front end, which
# Wine's compiler cannot do. Run with -DLIST=file -DGLSLANG=tool -DWORK=folder. The check
# defines GEOMETRY_SHADER_CHECK, so that a file can keep its geometry shaders from compilers
# that take none.
file(STRINGS ${LIST} entries)
file(MAKE_DIRECTORY ${WORK})
set(checked 0)
set(failed "")
foreach(line IN LISTS entries)
    if(NOT line MATCHES "^gs ")
        continue()
    endif()
    string(REPLACE " " ";" parts "${line}")
    list(GET parts 1 entry)
    list(GET parts 2 file)
    get_filename_component(stem ${file} NAME_WE)
    execute_process(
        COMMAND ${GLSLANG} -D -V -S geom -DGEOMETRY_SHADER_CHECK -e ${entry}
                -o ${WORK}/${stem}_${entry}.spv ${file}
        OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        list(APPEND failed "${file} (${entry}):\n${out}${err}")
    endif()
    math(EXPR checked "${checked} + 1")
endforeach()
if(failed)
    list(JOIN failed "\n" text)
    message(FATAL_ERROR "geometry shaders that do not parse:\n${text}")
endif()
if(checked EQUAL 0)
    message(FATAL_ERROR "no geometry-shader entry points registered")
endif()
message(STATUS "${checked} geometry-shader entry points parse")
