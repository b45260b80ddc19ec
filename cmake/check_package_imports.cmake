# Fails unless the packaged DLL imports only DLLs that every Windows system has (and the host
# executable it plugs into), so that the package needs nothing else beside it. Run with
# -DDLL=file -DOBJDUMP=tool.
cmake_minimum_required(VERSION 3.25)
set(system_dlls
    kernel32 user32 gdi32 advapi32 ole32 oleaut32 shell32 msvcrt ucrtbase d3d11 dxgi
    d3dcompiler_47 dxva2 windowscodecs)
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${DLL}: objdump failed (is the package made?)")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
if(imports STREQUAL "")
    message(FATAL_ERROR "${DLL}: no import table found")
endif()
set(others "")
set(names "")
foreach(line IN LISTS imports)
    string(REGEX REPLACE "DLL Name: *" "" dll "${line}")
    string(TOLOWER "${dll}" lower)
    string(REGEX REPLACE "\\.dll$" "" base "${lower}")
    list(APPEND names ${lower})
    # The C runtime's API sets are part of the system too; the host is the simulator itself.
    if(NOT base IN_LIST system_dlls AND NOT base MATCHES "^api-ms-win-" AND
       NOT lower STREQUAL "vandrel.exe")
        list(APPEND others ${dll})
    endif()
endforeach()
if(others)
    list(JOIN others ", " text)
    message(FATAL_ERROR "${DLL} imports DLLs that are not the system's: ${text}")
endif()
list(JOIN names ", " text)
message(STATUS "${DLL} imports only system DLLs and the host: ${text}")
