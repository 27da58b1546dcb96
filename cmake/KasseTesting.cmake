# kasse_add_test(NAME name SOURCES a.cpp b.cpp LIBS lib... [LABELS l...])
# One QtTest executable = one ctest entry.  Every test runs offscreen and gets
# the staged program folder in KASSE_PROGRAM_DIR (it copies what it needs into
# a temporary folder of its own; nothing writes into the staged folder).
# A test labelled "bench" also joins kasse_benchmarks, the one target that
# "./test.sh bench" builds.
if(NOT TARGET kasse_benchmarks)
  add_custom_target(kasse_benchmarks)
endif()
function(kasse_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} kasse_testsupport Qt6::Test)
  kasse_warnings(${T_NAME})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(labels ${T_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    LABELS "${labels}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KASSE_PROGRAM_DIR=${KASSE_PROGRAM_DIR};KASSE_SOURCE_DIR=${PROJECT_SOURCE_DIR};KASSE_SHIPPED_DIR=${CMAKE_BINARY_DIR}/shipped;ASAN_OPTIONS=detect_leaks=0:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;QT_LOGGING_RULES=qt.qpa.*=false")
  add_dependencies(${T_NAME} kasse_stage)
  if("bench" IN_LIST labels)
    add_dependencies(kasse_benchmarks ${T_NAME})
  endif()
endfunction()
