# Collects every source of a folder (recursively) so that new units need no CMake edit.
function(omk_glob_sources out)
  set(result)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         "${dir}/*.cpp" "${dir}/*.c")
    list(APPEND result ${found})
  endforeach()
  # Platform variants: the Linux build takes *_unix, the Windows build *_win.
  if(WIN32)
    list(FILTER result EXCLUDE REGEX "_unix\\.(cpp|c)$")
  else()
    list(FILTER result EXCLUDE REGEX "_win\\.(cpp|c)$")
  endif()
  if(NOT result)
    # A folder whose units are not written yet still yields a library.
    set(empty "${CMAKE_CURRENT_BINARY_DIR}/omk_empty_unit.cpp")
    file(WRITE "${empty}" "namespace { [[maybe_unused]] int omk_empty_unit = 0; }\n")
    set(result "${empty}")
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# One GoogleTest executable per *_test.cpp file of a test folder.
# Files named *_net_test.cpp get the label "net": they need the loopback-only
# network namespace that `make test` sets up. Files that start threads are
# labelled "threads" ("net_threads" when networked: one label each, since the
# test discovery passes no label lists) and join the target omk_thread_tests
# that `make tsan` builds; `ctest -L threads` selects both kinds.
# Test programs run through scripts/test-netns, then the cross build's
# emulator (qemu-aarch64-static) when there is one.
set(OMK_TEST_EMULATOR "${CMAKE_SOURCE_DIR}/scripts/test-netns" ${CMAKE_CROSSCOMPILING_EMULATOR})
# Labels the discovered tests of a target whose names match a regular
# expression "qemu_unsupported" beside their own labels, in cross builds
# only: tests a user-mode emulator cannot honour (docs/aarch64.md).
function(omk_qemu_unsupported target labels regex)
  if(NOT CMAKE_CROSSCOMPILING)
    return()
  endif()
  set(f "${CMAKE_CURRENT_BINARY_DIR}/${target}_qemu_labels.cmake")
  file(WRITE "${f}" "foreach(t IN LISTS ${target}_TESTS)
  if(t MATCHES [=[${regex}]=])
    set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${labels};qemu_unsupported\")
  endif()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${f}")
endfunction()

# Labels every discovered test of a target with extra labels beside its own
# (OMK_EXTRA_LABELS_<target>, for example the lifecycle fuzzer's
# "lifecycle_fuzz"), after the discovery, which takes no label lists.
function(omk_extra_labels target labels extra)
  set(f "${CMAKE_CURRENT_BINARY_DIR}/${target}_extra_labels.cmake")
  file(WRITE "${f}" "foreach(t IN LISTS ${target}_TESTS)
  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${labels};${extra}\")
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${f}")
endfunction()

set(OMK_OPTIMISED_TESTS "^(QNRBTree|QNList|QNMap|QNSet|QNVector|QNQueue|QNContainerInstances|QNMemPoolAllocator|QNBlockingQueue)_test$")
function(omk_add_test_folder folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp")
  string(REPLACE "/" "_" prefix "${folder}")
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    set(target "test_${prefix}_${name}")
    add_executable(${target} ${src})
    set(libs ${ARG_LIBS})
    set(layers ${libs})
    list(FILTER layers INCLUDE REGEX "^(qnbase|qndds|qndds_test_seams|aub|qntelecom|clockservice|omkkernel)$")
    if(TARGET omk_test_layers AND layers AND NOT target IN_LIST OMK_TESTS_LINKED_STATIC)
      # The shared layers come first, so that no archive member is taken
      # again; the archives stay for their headers. A seam the program defines
      # takes the place of the library's (the library calls it through the
      # program's exported symbols), so the weak seam units are not linked.
      list(REMOVE_ITEM libs qndds_test_seams)
      set(libs omk_test_layers ${libs})
      set_property(TARGET ${target} PROPERTY ENABLE_EXPORTS ON)
    endif()
    target_link_libraries(${target} PRIVATE ${libs} omk_test_support
                          GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
    # Test bodies compile three times faster unoptimised; the library under test
    # keeps its flags. Tests that run header templates hot stay optimised.
    if((OMK_SANITIZE OR OMK_TSAN) AND NOT name MATCHES "${OMK_OPTIMISED_TESTS}")
      target_compile_options(${target} PRIVATE -O0)
      if(TARGET omk_test_pch)
        target_precompile_headers(${target} REUSE_FROM omk_test_pch)
      endif()
    endif()
    set(labels unit)
    file(READ ${src} body)
    # Participants made through the factory open sockets and announce themselves.
    if(name MATCHES "_net_test$" OR body MATCHES "DomainParticipantFactoryCreateParticipant|create_participant\\(")
      set(labels net)
    endif()
    if(body MATCHES "std::thread|std::async|pthread_create|startTimer|TimerQueue|omkCreateTimer|CThreadPool|CThread[ >&*]|QNThread[ >&*(]")
      if(labels STREQUAL "net")
        set(labels net_threads)
      else()
        set(labels threads)
      endif()
      if(TARGET omk_thread_tests)
        add_dependencies(omk_thread_tests ${target})
      endif()
    endif()
    # Shared-memory tests use the one meta segment of the IPC namespace.
    set(locks "")
    if(name MATCHES "^QNSharedMemory|^DomainParticipantRecvThreadE2E")
      set(locks RESOURCE_LOCK qnshmem_meta)
    endif()
    # The example task's launcher has one set of working folders.
    if(name STREQUAL "ModelTask_net_test")
      set(locks RESOURCE_LOCK example_model_task_run)
    endif()
    # Programs that compare their own timings run with no other test beside
    # them: on a two-core machine a neighbour's start alone skews one span.
    if(DEFINED OMK_TESTS_RUN_ALONE AND name MATCHES "${OMK_TESTS_RUN_ALONE}")
      list(APPEND locks RUN_SERIAL TRUE)
    endif()
    set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR "${OMK_TEST_EMULATOR}")
    if(CMAKE_CROSSCOMPILING_EMULATOR)
      target_compile_definitions(${target} PRIVATE OMK_TEST_UNDER_EMULATOR=1)
    endif()
    # Programs that start model processes by the dozen wait as long as those
    # make headway, which on a starved machine is longer than five minutes.
    set(timeout 300)
    if(DEFINED OMK_CROWD_TESTS AND name MATCHES "${OMK_CROWD_TESTS}")
      set(timeout ${OMK_CROWD_TEST_TIMEOUT})
    endif()
    gtest_discover_tests(${target}
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT ${timeout} LABELS "${labels}" ${locks})
    if(DEFINED OMK_QEMU_UNSUPPORTED_${target})
      omk_qemu_unsupported(${target} "${labels}" "${OMK_QEMU_UNSUPPORTED_${target}}")
    endif()
    if(DEFINED OMK_EXTRA_LABELS_${target})
      omk_extra_labels(${target} "${labels}" "${OMK_EXTRA_LABELS_${target}}")
    endif()
  endforeach()
endfunction()
