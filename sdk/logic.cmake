# sdk: the plug-in interface headers as an interface library, defined once for both builds:
# sdk/CMakeLists.txt includes this file, and so does the native build (native/). Pure code
# includes only VandrelRecords.h; VandrelTypes.h brings windows.h.
add_library(vdx_sdk INTERFACE)
target_include_directories(vdx_sdk INTERFACE ${CORVANE_SOURCE_DIR})
