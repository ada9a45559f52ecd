# Every header compiles alone. The target qel_headers (outside the default build; scripts/test builds
# it) compiles one generated source per header that includes that header and nothing else, with the
# usage requirements of the target that lists it (else of the nearest folder's first target) and
# without the shared precompiled headers, which would bring in whatever the header forgets. Each
# generated source is a compile of its own, so ccache keeps the result from one build to the next.

# Every build-system target under a directory, that directory's first.
function(qel_targets_below dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        qel_targets_below(${sub} below)
        list(APPEND targets ${below})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The headers of the source folders under root, relative to it. Only the source folders are globbed
# (and re-checked at each build): build folders inside the checkout (build/, build-release/, any
# folder holding a CMakeCache.txt) and hidden ones are left out, so that the headers a build
# generates there never make the next build in any folder run CMake again. The top-level folders
# are listed once per configure: a new one comes with a CMakeLists.txt change anyway.
function(qel_source_headers root out)
    file(GLOB headers RELATIVE ${root} CONFIGURE_DEPENDS ${root}/*.h)
    file(GLOB entries RELATIVE ${root} LIST_DIRECTORIES true ${root}/*)
    list(SORT entries)
    foreach(entry IN LISTS entries)
        if(NOT IS_DIRECTORY ${root}/${entry} OR entry MATCHES "^(build|\\.)"
           OR EXISTS ${root}/${entry}/CMakeCache.txt OR ${root}/${entry} STREQUAL CMAKE_BINARY_DIR)
            continue()
        endif()
        file(GLOB_RECURSE below RELATIVE ${root} CONFIGURE_DEPENDS ${root}/${entry}/*.h)
        list(APPEND headers ${below})
    endforeach()
    list(SORT headers)
    set(${out} ${headers} PARENT_SCOPE)
endfunction()

function(qel_check_headers)
    qel_targets_below(${PROJECT_SOURCE_DIR} targets)
    # The targets that compile code, and the header each lists first.
    set(compiling "")
    foreach(t IN LISTS targets)
        get_target_property(type ${t} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
           OR t MATCHES "^qel_pch_")
            continue()
        endif()
        list(APPEND compiling ${t})
        get_target_property(source_dir ${t} SOURCE_DIR)
        get_target_property(sources ${t} SOURCES)
        foreach(s IN LISTS sources)
            if(s MATCHES "\\.h$" AND NOT s MATCHES "^\\$<")
                cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE chemin)
                string(MAKE_C_IDENTIFIER "${chemin}" cle)
                if(NOT DEFINED qel_header_${cle})
                    set(qel_header_${cle} ${t})
                endif()
            endif()
        endforeach()
    endforeach()

    qel_source_headers(${PROJECT_SOURCE_DIR} headers)
    set(checked "")
    foreach(h IN LISTS headers)
        string(MAKE_C_IDENTIFIER "${PROJECT_SOURCE_DIR}/${h}" cle)
        set(owner "${qel_header_${cle}}")
        # A header no target lists: the first compiling target of its folder or of the nearest one above.
        set(dir ${PROJECT_SOURCE_DIR}/${h})
        while(NOT owner)
            cmake_path(GET dir PARENT_PATH dir)
            if(NOT dir MATCHES "^${PROJECT_SOURCE_DIR}/.")
                break()
            endif()
            foreach(t IN LISTS compiling)
                get_target_property(source_dir ${t} SOURCE_DIR)
                if(source_dir STREQUAL dir)
                    set(owner ${t})
                    break()
                endif()
            endforeach()
        endwhile()
        # Headers of folders this build leaves out (the benchmarks, the fuzzing harnesses).
        if(NOT owner)
            continue()
        endif()
        set(source ${CMAKE_BINARY_DIR}/qel_headers/${h}.cpp)
        file(GENERATE OUTPUT ${source} CONTENT "#include \"${h}\"\n")
        list(APPEND qel_headers_of_${owner} ${source})
        list(APPEND checked ${owner})
    endforeach()

    add_custom_target(qel_headers)
    list(REMOVE_DUPLICATES checked)
    foreach(t IN LISTS checked)
        set(check qel_headers_${t})
        add_library(${check} OBJECT EXCLUDE_FROM_ALL ${qel_headers_of_${t}})
        get_target_property(libs ${t} LINK_LIBRARIES)
        if(libs)
            target_link_libraries(${check} PRIVATE ${libs})
        endif()
        target_include_directories(${check} PRIVATE $<TARGET_PROPERTY:${t},INCLUDE_DIRECTORIES>)
        target_compile_definitions(${check} PRIVATE $<TARGET_PROPERTY:${t},COMPILE_DEFINITIONS>)
        target_compile_options(${check} PRIVATE $<TARGET_PROPERTY:${t},COMPILE_OPTIONS>)
        set_target_properties(${check} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
        # Headers the target generates (the bridge's proxies) exist once it is built.
        add_dependencies(${check} ${t})
        add_dependencies(qel_headers ${check})
    endforeach()
endfunction()
