# dialog: the pure library (no Windows or Direct3D header), defined once for both builds:
# dialog/CMakeLists.txt includes this file, and so does the native build (native/).
set(dialog_logic_sources
    TypedText.cpp TypedText.h VideoPageRules.cpp VideoPageRules.h ConfigOptions.cpp
    ConfigOptions.h)
list(TRANSFORM dialog_logic_sources PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
add_library(corvane_dialog_logic STATIC ${dialog_logic_sources})
target_include_directories(corvane_dialog_logic PUBLIC ${CORVANE_SOURCE_DIR})
target_link_libraries(corvane_dialog_logic PUBLIC corvane_client_logic)
