# Lays out the package folder and zips it. Run with -DPACKAGE=dir -DZIP=file -DDLL=Corvane.dll
# -DSHADERS=list -DTEXTURES=list -DREADME=file; the folder is made afresh each time, so that
# nothing of an older layout stays in it.
file(REMOVE_RECURSE ${PACKAGE})
file(MAKE_DIRECTORY ${PACKAGE}/Modules/D3D11Shaders ${PACKAGE}/Textures)
file(COPY ${DLL} DESTINATION ${PACKAGE}/Modules)
foreach(shader IN LISTS SHADERS)
    file(COPY ${shader} DESTINATION ${PACKAGE}/Modules/D3D11Shaders)
endforeach()
foreach(texture IN LISTS TEXTURES)
    file(COPY ${texture} DESTINATION ${PACKAGE}/Textures)
endforeach()
file(COPY ${README} DESTINATION ${PACKAGE})
file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip README.txt Modules Textures
                WORKING_DIRECTORY ${PACKAGE} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot write ${ZIP}")
endif()
