# Every name a library, a test folder or a fuzz target links must be a
# target made before it (one of ours, or an imported one such as
# Qt6::Core): a misspelt or missing name stops the configure, naming the
# caller, instead of linking nothing or a bare "-lNAME".
function(zyr_require_targets what)
    set(unknown)
    foreach(link IN LISTS ARGN)
        if(NOT TARGET ${link})
            list(APPEND unknown ${link})
        endif()
    endforeach()
    if(unknown)
        list(JOIN unknown ", " names)
        message(FATAL_ERROR "${what} links ${names}, which is no target (misspelt, or not made before it)")
    endif()
endfunction()

# Every library is the set of .cpp files in its folders, so that adding a
# file needs no edit here. A library whose folders hold no .cpp file is an
# error, as is an unknown name among its links.
function(zyr_library name)
    cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;LINKS" ${ARGN})
    zyr_require_targets("library ${name}" ${ARG_LINKS})
    set(links ${ARG_LINKS})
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
    if(NOT cpp)
        list(JOIN ARG_DIRS ", " dirs)
        message(FATAL_ERROR "library ${name}: no .cpp file in src/{${dirs}}")
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${links})
endfunction()

# One test executable per *_test.cpp file under DIR. Core tests run under a
# QCoreApplication, GUI tests (GUI option) under a QApplication on the
# offscreen platform. Both pin the Greek locale. The folder's *_fixture.cpp
# helpers are compiled once, into a library its tests share. A folder
# without links or without a test, or an unknown name among its links,
# stops the configure; zyr_tests_check_all (at the end) finds test folders
# nobody named here.
function(zyr_tests dir)
    cmake_parse_arguments(ARG "GUI" "" "LINKS" ${ARGN})
    if(NOT ARG_LINKS)
        message(FATAL_ERROR "tests/${dir}: zyr_tests needs LINKS (the library the tests link)")
    endif()
    zyr_require_targets("tests/${dir}" ${ARG_LINKS})
    set(links ${ARG_LINKS})
    if(ARG_GUI)
        set(main zyr_test_gui_main)
    else()
        set(main zyr_test_core_main)
    endif()
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_test.cpp)
    if(NOT tests)
        message(FATAL_ERROR "tests/${dir} holds no *_test.cpp: zyr_tests would make no test")
    endif()
    set_property(GLOBAL APPEND PROPERTY ZYR_TEST_DIRS ${dir})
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
            PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
        # Tests that run the tool need it built first.
        add_dependencies(${target} zyr-tool)
    endforeach()
endfunction()

# Every folder under tests/ that holds a *_test.cpp must have been named by
# zyr_tests, or its tests would silently never be built.
function(zyr_tests_check_all)
    file(GLOB_RECURSE all CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    get_property(known GLOBAL PROPERTY ZYR_TEST_DIRS)
    set(missing)
    foreach(test IN LISTS all)
        get_filename_component(dir ${test} DIRECTORY)
        if(NOT dir IN_LIST known AND NOT dir IN_LIST missing)
            list(APPEND missing ${dir})
        endif()
    endforeach()
    if(missing)
        list(JOIN missing ", " dirs)
        message(FATAL_ERROR "tests under ${dirs} are built by no zyr_tests() line in tests/CMakeLists.txt")
    endif()
endfunction()
