# The header check's list of headers, checked on a small tree laid out like a checkout with build
# folders inside it. Run in script mode:
#   cmake -DQEL_SOURCE=<checkout> -DDOSSIER=<scratch folder> -DGENERATEUR=<generator> -P HeaderGlobTest.cmake
# The list holds the source headers only, and a header that a build makes in any build folder of the
# checkout never makes the next build run CMake again; a new source header still does.

foreach(v QEL_SOURCE DOSSIER GENERATEUR)
    if(NOT DEFINED ${v})
        message(FATAL_ERROR "HeaderGlobTest: -D${v}=... is missing")
    endif()
endforeach()

set(arbre ${DOSSIER}/checkout)
file(REMOVE_RECURSE ${DOSSIER})
file(WRITE ${arbre}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(verif LANGUAGES NONE)
include(${QEL_SOURCE}/cmake/QelHeaderCheck.cmake)
qel_source_headers(\${PROJECT_SOURCE_DIR} entetes)
file(WRITE \${CMAKE_BINARY_DIR}/entetes.txt \"\${entetes}\")
")
file(WRITE ${arbre}/base/Valeur.h "")
file(WRITE ${arbre}/ui/forms/Fiche.h "")
file(WRITE ${arbre}/.git/Cache.h "")
# A build folder of another configuration, already built, and one named by hand.
file(WRITE ${arbre}/build-asan/CMakeCache.txt "")
file(WRITE ${arbre}/build-asan/ui/ui_Ancien.h "")
file(WRITE ${arbre}/sortie/CMakeCache.txt "")
file(WRITE ${arbre}/sortie/Genere.h "")

function(executer sortie)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE texte ERROR_VARIABLE texte)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed:\n${texte}")
    endif()
    set(${sortie} "${texte}" PARENT_SCOPE)
endfunction()

function(attendre_liste attendue)
    file(READ ${arbre}/build/entetes.txt liste)
    if(NOT liste STREQUAL attendue)
        message(FATAL_ERROR "headers checked: \"${liste}\", expected \"${attendue}\"")
    endif()
endfunction()

executer(texte ${CMAKE_COMMAND} -S ${arbre} -B ${arbre}/build -G ${GENERATEUR})
attendre_liste("base/Valeur.h;ui/forms/Fiche.h")

# Headers that builds generate: in this build's folder, in another build folder of the checkout,
# in a new one.
file(WRITE ${arbre}/build/ui/ui_Nouveau.h "")
file(WRITE ${arbre}/build-asan/ui/ui_Nouveau.h "")
file(WRITE ${arbre}/build-release/moc/Nouveau.h "")
file(WRITE ${arbre}/sortie/Nouveau.h "")
executer(texte ${CMAKE_COMMAND} --build ${arbre}/build)
if(texte MATCHES "GLOB mismatch|Re-running CMake")
    message(FATAL_ERROR "a header made in a build folder re-ran CMake:\n${texte}")
endif()

# A new header in a source folder is still seen.
file(WRITE ${arbre}/base/Nouveau.h "")
executer(texte ${CMAKE_COMMAND} --build ${arbre}/build)
attendre_liste("base/Nouveau.h;base/Valeur.h;ui/forms/Fiche.h")
message(STATUS "HeaderGlobTest: passed")
