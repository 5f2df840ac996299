# Every library is the set of .cpp files in its folders, so that adding a
# file needs no edit here. A library whose folders do not exist yet is no
# target at all; its dependants link only the libraries that exist.
function(zyr_library name)
    cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;LINKS" ${ARGN})
    set(links)
    foreach(link IN LISTS ARG_LINKS)
        if(TARGET ${link})
            list(APPEND links ${link})
        endif()
    endforeach()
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
        target_link_libraries(${name} PUBLIC ${links})
    endif()
endfunction()

# One test executable per *_test.cpp file under DIR. Core tests run under a
# QCoreApplication, GUI tests (GUI option) under a QApplication on the
# offscreen platform. Both pin the Greek locale. The folder's *_fixture.cpp
# helpers are compiled once, into a library its tests share.
function(zyr_tests dir)
    cmake_parse_arguments(ARG "GUI" "" "LINKS;TEST_PROPERTIES" ${ARGN})
    set(links)
    foreach(link IN LISTS ARG_LINKS)
        if(TARGET ${link})
            list(APPEND links ${link})
        endif()
    endforeach()
    if(NOT links)
        return()
    endif()
    if(ARG_GUI)
        set(main zyr_test_gui_main)
    else()
        set(main zyr_test_core_main)
    endif()
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_test.cpp)
    file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_fixture.cpp)
    string(REPLACE "/" "_" prefix ${dir})
    set(fixtures)
    if(helpers)
        set(fixtures test_${prefix}_fixtures)
        add_library(${fixtures} STATIC ${helpers})
        # Test sources stay out of unity builds: gtest's fixtures in anonymous
        # namespaces may not be compiled through an including file.
        set_target_properties(${fixtures} PROPERTIES UNITY_BUILD OFF)
        target_precompile_headers(${fixtures} REUSE_FROM ${main})
        target_link_libraries(${fixtures} PUBLIC ${main} ${links} GTest::gtest GTest::gmock)
        target_include_directories(${fixtures} PUBLIC ${PROJECT_SOURCE_DIR}/tests
            ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    endif()
    foreach(test IN LISTS tests)
        get_filename_component(stem ${test} NAME_WE)
        set(target test_${prefix}_${stem})
        add_executable(${target} ${test})
        set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
        target_precompile_headers(${target} REUSE_FROM ${main})
        target_link_libraries(${target} PRIVATE ${fixtures} ${main})
        target_link_libraries(${target} PRIVATE ${links} GTest::gtest GTest::gmock)
        target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
        gtest_discover_tests(${target}
            DISCOVERY_MODE PRE_TEST
            DISCOVERY_TIMEOUT 60
            PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 ${ARG_TEST_PROPERTIES})
        # Tests that run the tool need it built first.
        add_dependencies(${target} zyr-tool)
    endforeach()
endfunction()
