# qntl_folder_library(<target> <folder> <c++ standard> [EXCLUDE <file>...])
# A static library of every source file in <folder>; headers are included from the project root
# ("platform/IniFile.h", "app/model/PrmList.h").
function(qntl_folder_library target folder standard)
    cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
    foreach(excluded IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM sources ${folder}/${excluded})
    endforeach()
    if(NOT sources)
        # A folder that has no code yet still gives a library, so that its dependants link.
        set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
        file(WRITE ${placeholder} "namespace {}\n")
        set(sources ${placeholder})
    endif()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    set_target_properties(${target} PROPERTIES CXX_STANDARD ${standard} CXX_STANDARD_REQUIRED ON
                                               LINKER_LANGUAGE CXX)
endfunction()
