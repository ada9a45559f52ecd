# What keeps a cold build short: most of its time went into parsing the same Qt, standard library
# and GoogleTest headers in every source file, and into linking the many test programs.
#
# - The lld linker, when the compiler can use it, links the test programs in a third of the default
#   linker's time. One thread each: ninja already runs several links side by side.
# - Precompiled headers: a few donor targets each build one precompiled header (Qt core, Qt widgets,
#   each with or without GoogleTest) and every other target of the library folders and of tests/
#   reuses the one that fits what it links. All targets share the same compile flags, so one copy
#   serves them all; GCC checks it and falls back to the plain headers if it cannot use it
#   (-Winvalid-pch says so). ccache caches both the headers' compile and their users, also in
#   another clone, but each hit on a user hashes the whole header (137 to 175 MB) first: a fresh
#   clone built against a warm cache costs six times the processor time it costs on the plain
#   headers, so CI (.ci/run) builds with QEL_PRECOMPILED_HEADERS=OFF; they pay in a cold build.

# Qt's test library gives each target that links it that target's own folders as definitions
# (QT_TESTCASE_BUILDDIR, QT_TESTCASE_SOURCEDIR, for QFINDTESTDATA, which nothing here uses). ccache
# hashes a definition as written, so every source of those targets (the scripted runs of tools/visite
# among them) missed the cache in each new clone CI builds: they are dropped.
find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
get_target_property(qel_qttest_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER qel_qttest_definitions EXCLUDE REGEX "^QT_TESTCASE_")
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS ${qel_qttest_definitions})
# Likewise rcc writes each resource file's modification time into the source it generates (format 2
# and up), and a clone's files bear the time of its checkout. Format 1 holds the same data without the
# times, which nothing here reads: resources are added with qel_add_resources, which asks for it.
function(qel_add_resources)
    qt_add_resources(${ARGN} OPTIONS --format-version 1)
endfunction()

include(CheckLinkerFlag)
option(QEL_USE_LLD "Link with lld when the compiler accepts -fuse-ld=lld" ON)
if(QEL_USE_LLD)
    check_linker_flag(CXX -fuse-ld=lld QEL_HAVE_LLD)
    if(QEL_HAVE_LLD)
        add_link_options(-fuse-ld=lld LINKER:--threads=1)
    endif()
endif()

# Clang refuses a precompiled header whose macros or options differ instead of falling back, and
# the fuzzing build mixes sanitizer options: the shared headers are for GCC builds.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT QEL_BUILD_FUZZ)
    set(qel_pch_default ON)
else()
    set(qel_pch_default OFF)
endif()
option(QEL_PRECOMPILED_HEADERS "Share precompiled Qt, standard library and GoogleTest headers" ${qel_pch_default})

# Headers nearly every source file reads, directly or through our own headers.
set(QEL_PCH_CORE
    <algorithm> <functional> <map> <memory> <optional> <stdexcept> <string> <vector>
    <QByteArray> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMap> <QObject>
    <QPointer> <QRegularExpression> <QSet> <QString> <QStringList> <QTextStream> <QTimer> <QVariant>)
set(QEL_PCH_WIDGETS
    <QApplication> <QComboBox> <QDialog> <QHBoxLayout> <QKeyEvent> <QLabel> <QLineEdit> <QMenu>
    <QMouseEvent> <QPainter> <QPushButton> <QVBoxLayout> <QWidget>)
set(QEL_PCH_TESTS <gtest/gtest.h>)

# ccache stores the compiles that use a precompiled header only when its settings allow it; the
# launcher carries them, so that builds configured by hand hit the cache as scripts/test's do.
if(QEL_PRECOMPILED_HEADERS AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$")
    find_program(QEL_ENV_PROGRAM env REQUIRED)
    set(qel_sloppiness $ENV{CCACHE_SLOPPINESS} pch_defines time_macros include_file_mtime include_file_ctime)
    string(REPLACE "," ";" qel_sloppiness "${qel_sloppiness}")
    list(REMOVE_DUPLICATES qel_sloppiness)
    list(JOIN qel_sloppiness "," qel_sloppiness)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${QEL_ENV_PROGRAM} CCACHE_SLOPPINESS=${qel_sloppiness}
        ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# One donor per kind of target; its empty source compiles the header once.
function(qel_pch_donor name)
    cmake_parse_arguments(ARG "" "" "LIBS;HEADERS" ${ARGN})
    add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
    set_target_properties(${name} PROPERTIES QEL_PCH_DONOR ON)
endfunction()

if(QEL_PRECOMPILED_HEADERS)
    find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets)
    qel_pch_donor(qel_pch_core LIBS Qt6::Core HEADERS ${QEL_PCH_CORE})
    qel_pch_donor(qel_pch_widgets LIBS Qt6::Widgets HEADERS ${QEL_PCH_CORE} ${QEL_PCH_WIDGETS})
    if(BUILD_TESTING)
        find_package(GTest REQUIRED)
        qel_pch_donor(qel_pch_tests LIBS Qt6::Core GTest::gtest HEADERS ${QEL_PCH_CORE} ${QEL_PCH_TESTS})
        qel_pch_donor(qel_pch_tests_widgets LIBS Qt6::Widgets GTest::gtest
            HEADERS ${QEL_PCH_CORE} ${QEL_PCH_WIDGETS} ${QEL_PCH_TESTS})
    endif()
endif()

# Sets <out> to the targets <target> uses at compile time: its own links and, through them, what
# they pass on (not what a static library only needs at link time).
function(qel_compile_deps target out)
    set(seen "")
    set(queue ${target})
    while(queue)
        list(POP_FRONT queue t)
        if(t IN_LIST seen OR NOT TARGET ${t})
            continue()
        endif()
        list(APPEND seen ${t})
        get_target_property(aliased ${t} ALIASED_TARGET)
        if(aliased)
            list(APPEND queue ${aliased})
            continue()
        endif()
        get_target_property(imported ${t} IMPORTED)
        if(imported)
            continue()
        endif()
        set(libs "")
        if(t STREQUAL target)
            get_target_property(libs ${t} LINK_LIBRARIES)
        else()
            get_target_property(libs ${t} INTERFACE_LINK_LIBRARIES)
        endif()
        foreach(lib IN LISTS libs)
            # Generator expressions (link-only entries among them) add nothing to compile with.
            if(lib AND NOT lib MATCHES "^\\$<" AND NOT lib MATCHES "-NOTFOUND$")
                list(APPEND queue ${lib})
            endif()
        endforeach()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Gives every target built from the folders <dirs> (and their sub-folders) the shared precompiled
# header that fits it. Run once all targets exist, so that links to later folders are known.
function(qel_share_precompiled_headers)
    if(NOT QEL_PRECOMPILED_HEADERS)
        return()
    endif()
    # Options given to all targets alike are in the donors' too; any other option is a target's own.
    get_target_property(common_options qel_pch_core COMPILE_OPTIONS)
    set(dirs ${ARGN})
    while(dirs)
        list(POP_FRONT dirs dir)
        get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
        list(APPEND dirs ${subdirs})
        get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(t IN LISTS targets)
            get_target_property(type ${t} TYPE)
            get_target_property(own ${t} PRECOMPILE_HEADERS)
            get_target_property(reused ${t} PRECOMPILE_HEADERS_REUSE_FROM)
            get_target_property(donor ${t} QEL_PCH_DONOR)
            get_target_property(visibility ${t} CXX_VISIBILITY_PRESET)
            get_target_property(options ${t} COMPILE_OPTIONS)
            if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
                    OR own OR reused OR donor OR visibility OR NOT options STREQUAL common_options)
                # Targets with flags of their own would not match the shared header.
                continue()
            endif()
            qel_compile_deps(${t} deps)
            # Every Qt module brings QtCore; targets without Qt keep their plain headers.
            list(FILTER deps INCLUDE REGEX "^(Qt6?|GTest)::")
            if(NOT deps MATCHES "Qt6?::")
                continue()
            endif()
            set(kind core)
            if("Qt6::Widgets" IN_LIST deps OR "Qt::Widgets" IN_LIST deps)
                set(kind widgets)
            endif()
            if(TARGET qel_pch_tests AND ("GTest::gtest" IN_LIST deps OR "GTest::GTest" IN_LIST deps))
                set(kind tests_${kind})
                string(REPLACE "_core" "" kind ${kind})
            endif()
            target_precompile_headers(${t} REUSE_FROM qel_pch_${kind})
        endforeach()
    endwhile()
endfunction()
