# Every library is the set of .cpp files in its folders, so that adding a
# file needs no edit here. A library with no sources yet is an INTERFACE
# target, so that its dependants still configure.
function(zyr_library name)
    cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;LINKS" ${ARGN})
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB found CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp
             ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h
             ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.qrc)
        list(APPEND sources ${found})
    endforeach()
    foreach(ex IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${ex}")
    endforeach()
    set(cpp ${sources})
    list(FILTER cpp INCLUDE REGEX "\\.cpp$")
    if(cpp)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} PUBLIC ${ARG_LINKS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${ARG_LINKS})
    endif()
endfunction()

# One test executable per *_test.cpp file under DIR. Core tests run under a
# QCoreApplication, GUI tests (GUI option) under a QApplication on the
# offscreen platform. Both pin the Greek locale.
function(zyr_tests dir)
    cmake_parse_arguments(ARG "GUI" "" "LINKS" ${ARGN})
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_test.cpp)
    file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_fixture.cpp)
    foreach(test IN LISTS tests)
        get_filename_component(stem ${test} NAME_WE)
        string(REPLACE "/" "_" prefix ${dir})
        set(target test_${prefix}_${stem})
        add_executable(${target} ${test} ${helpers})
        if(ARG_GUI)
            target_link_libraries(${target} PRIVATE zyr_test_gui_main)
        else()
            target_link_libraries(${target} PRIVATE zyr_test_core_main)
        endif()
        target_link_libraries(${target} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock)
        target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
        gtest_discover_tests(${target}
            DISCOVERY_MODE PRE_TEST
            DISCOVERY_TIMEOUT 60
            PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
        # Tests that run the tool need it built first.
        add_dependencies(${target} zyr-tool)
    endforeach()
endfunction()
