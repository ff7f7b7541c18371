# Tests of the Windows build, run under Wine (make windows-test). GoogleTest
# comes from Debian's source, built for the target. Wine takes about a second
# to start a process, so each program is one CTest entry rather than one per
# test case; cases Wine cannot honour run as a second entry of the program,
# labelled "wine_unsupported" (docs/windows.md).
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(t gtest gtest_main gmock gmock_main)
  target_compile_options(${t} PRIVATE -w)
  if(NOT TARGET GTest::${t})
    add_library(GTest::${t} ALIAS ${t})
  endif()
endforeach()

file(GLOB SUPPORT_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/support/TestSupport.cpp")
add_library(omk_test_support STATIC ${SUPPORT_SOURCES})
target_include_directories(omk_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_link_libraries(omk_test_support PUBLIC GTest::gtest Threads::Threads ws2_32)
# The POSIX calls the tests make (setenv, gettid, arpa/inet.h) over Win32.
target_include_directories(omk_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support/win)
target_compile_options(omk_test_support PUBLIC -include ${CMAKE_CURRENT_SOURCE_DIR}/support/win/WindowsTestCompat.h)

# Test programs that are Linux-only by nature (processes, /proc, namespaces),
# by file name. The kernel's, the telecom layer's and the clock service's
# test folders stand on fork, pipes and strace throughout: tests/windows/
# holds the Windows cases of their timers, logs, time synchronisation and
# clock helpers.
set(OMK_WINDOWS_EXCLUDED_TESTS
  # POSIX threads, scheduling policies and pipes throughout.
  QNThread_test
  # Capture standard error through pipes and poll, match with POSIX regex.
  QNLogging_test QNConfigFile_test QNLogAppender_test)

# Cases whose expected behaviour is the Linux variant's (POSIX error texts and
# reports, iconv's refusals, the path library's rules, symbolic links, times
# before 1970), as a GoogleTest filter per program; tests/windows/ has the
# Windows variants' own cases.
set(OMK_LINUX_ONLY_test_QNBase_QNEncoding_test "QNEncoding.BadOrUnmappableTextGivesEmpty:QNEncoding.WideConversions")
set(OMK_LINUX_ONLY_test_QNBase_QNFileSystem_test "CFileSystem.*:FileSystemTest.WriteAllCases:FileSystemTest.WriteTextFailedConversionKeepsOldFile:FileSystemTest.PathsAndFolders:FileSystemTest.PathLibraryErrorsAreReportedOnce:FileSystemTest.PermissionBits:FileSystemTest.EntryListsAreBreadthFirst:FileSystemTest.FileInfoFromPath:FileSystemTest.HomeDirPathFollowsHome")
set(OMK_LINUX_ONLY_test_QNBase_QNGlobal_test "QNGlobal.IdsAreTheKernelIds:QNGlobal.PrintfWritesToStandardOutput:QNGlobal.ErrorStringOfLastError")
set(OMK_LINUX_ONLY_test_QNBase_QNMutex_test "QNMutex.TryLockOnBusyMutexFailsAndReports:QNMutex.FailedUnlockIsReported")
set(OMK_LINUX_ONLY_test_QNBase_QNTimestamp_test "QNTimestamp.UtcTextForms")
# pthread_exit in a task; thread ids read from /proc/self/task.
set(OMK_LINUX_ONLY_test_QNBase_QNThreadPool_test "CThreadPool.TaskEndingItsThreadLeavesPoolConsistent:CThreadPool.IdleWorkerExpiresAndPoolRestartsIt")
# The logger's console colours are ANSI escapes on Linux (console attributes
# on Windows) and its text-mode files end lines with LF there (CR LF here).
# The C library's text of a null pointer ("(nil)" in glibc, zeros in msvcrt).
set(OMK_LINUX_ONLY_test_qndds_LocatorAddressString_test "AddressString.SequencesWithoutHostAddresses")
set(OMK_LINUX_ONLY_test_qndds_QNLog_test "QNLogTest.BlocksOfManyThreadsStayWhole:QNLogTest.ConsoleColourByLevel:QNLogTest.DebugStyleDebugRecordPrintsOnlyHeader:QNLogTest.GracefulRecordGoesToConsoleAndFile:QNLogTest.InitPrintsVersionBannerAndCreatesFile:QNLogTest.LongContentIsCutToRecordLimit:QNLogTest.MasksChooseConsoleAndFile:QNLogTest.NestedBlockPrintsOneHeader:QNLogTest.ReconfigureKeepsOrReplacesFile:QNLogTest.SizeLimitOpensNewTimeStampedFile:QNLogTest.TimeIntervalRotatesAtNextWrite")

# Cases that fail or hang in the Windows build, open defects: a second entry
# labelled "windows_open", left out of make windows-test (docs/windows.md). None now.

# Cases Wine cannot honour, as a GoogleTest filter per program: they run the
# host's tools through the shell (expat's xmlwf, "mkdir -p"), which a Windows
# program's command interpreter does not have.
set(OMK_WINE_UNSUPPORTED_test_qndds_FactoryQosProfiles_test "ProfileFixture.HomeFolderLookupAndItsLimit")
set(OMK_WINE_UNSUPPORTED_test_qndds_QNQosLibraryWrite_test "QNQosLibraryWrite.EveryRecordComesBackEqual:QNQosLibraryWrite.ExactTexts")
set(OMK_WINE_UNSUPPORTED_test_qndds_QNXMLParser_test "QNXMLParser.AgreesWithExpatOnWellFormedDocuments:QNXMLParser.WrittenTextIsWellFormedAndStable")

function(omk_add_windows_test_folder folder)
  cmake_parse_arguments(ARG "NET" "" "LIBS;ONLY;EXCEPT" ${ARGN})
  if(ARG_ONLY)
    set(tests)
    foreach(n ${ARG_ONLY})
      list(APPEND tests "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/${n}.cpp")
    endforeach()
  else()
    file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp")
  endif()
  string(REPLACE "/" "_" prefix "${folder}")
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    if(name IN_LIST OMK_WINDOWS_EXCLUDED_TESTS OR name IN_LIST ARG_EXCEPT OR (name MATCHES "_net_test$" AND NOT ARG_NET))
      continue()
    endif()
    set(target "test_${prefix}_${name}")
    add_executable(${target} ${src})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} omk_test_support
                          GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
    target_compile_definitions(${target} PRIVATE OMK_TEST_UNDER_EMULATOR=1)
    set(unsupported "${OMK_WINE_UNSUPPORTED_${target}}")
    set(skipped "${OMK_LINUX_ONLY_${target}}")
    set(open "${OMK_WINDOWS_OPEN_${target}}")
    if(open)
      add_test(NAME ${target}_windows_open COMMAND ${target} --gtest_filter=${open})
      set_tests_properties(${target}_windows_open PROPERTIES LABELS "windows_open" TIMEOUT 60)
      if(skipped)
        set(skipped "${skipped}:${open}")
      else()
        set(skipped "${open}")
      endif()
    endif()
    if(unsupported)
      if(skipped)
        set(skipped "${skipped}:")
      endif()
      add_test(NAME ${target} COMMAND ${target} --gtest_filter=-${skipped}${unsupported})
      add_test(NAME ${target}_wine_unsupported COMMAND ${target} --gtest_filter=${unsupported})
      set_tests_properties(${target}_wine_unsupported PROPERTIES LABELS "wine_unsupported" TIMEOUT 300)
    elseif(skipped)
      add_test(NAME ${target} COMMAND ${target} --gtest_filter=-${skipped})
    else()
      add_test(NAME ${target} COMMAND ${target})
    endif()
    set_tests_properties(${target} PROPERTIES LABELS "unit" TIMEOUT 300)
  endforeach()
endfunction()

omk_add_windows_test_folder(QNBase LIBS qnbase)
# The timer queue's cases that the Windows queue shares; those where it
# differs are Linux's (tests/windows/KernelTimers_test.cpp has Windows's).
set(OMK_LINUX_ONLY_test_OMKKernel_TimerQueue_test "TimerQueue.AddRefusesAnEmptyCallbackAndANegativeIntervalAndKeepsAZeroInterval:TimerQueue.OneShotTimerFiresOnceAndLeavesTheTable:TimerQueue.SpeedFarAboveTheIntervalGivesOneMillisecondAndSaysSo:TimerQueue.AThousandTimersAllFireInOneQueue")
omk_add_windows_test_folder(OMKKernel LIBS omkkernel ONLY TimerQueue_test)
omk_add_windows_test_folder(AubCommonLib LIBS aub)

# The Windows variants' own cases (the kernel's timers and log, the time
# synchronisation's sockets and the clock helpers among them), and the crash
# handler in a child program.
omk_add_windows_test_folder(windows LIBS omkkernel)
add_executable(crash_program windows/CrashProgram.cpp)
target_link_libraries(crash_program PRIVATE qnbase)
target_compile_definitions(test_windows_CrashDump_test PRIVATE CRASH_PROGRAM_EXE="$<TARGET_FILE:crash_program>")
add_dependencies(test_windows_CrashDump_test crash_program)

# The DLL's export table against the Windows part of the one export list,
# read on the host.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME ExportList.WindowsLibraryShowsTheWindowsPartOfTheList
  COMMAND ${Python3_EXECUTABLE} ${OMK_EXPORT_TOOL} check --list ${OMK_EXPORT_LIST} --platform windows
          --objdump ${CMAKE_OBJDUMP} --cxxfilt ${OMK_CXXFILT} --library $<TARGET_FILE:OMKKernel>)
set_tests_properties(ExportList.WindowsLibraryShowsTheWindowsPartOfTheList PROPERTIES LABELS unit TIMEOUT 120)

# QNDDS's tests under Wine, unit and two-process, each in the domains of the
# per-test table. Left out: the programs whose test code itself stands on
# Linux (fork and pipes, System V segments, BSD socket headers, /proc, POSIX
# regex, the pcap and tshark checks, link-time wrapping and the test seams,
# which need weak definitions); tests/windows/ covers the Windows transport
# in their place.
set(OMK_WINDOWS_LINUX_ONLY_QNDDS_TESTS
  BuiltinTopicDataCopy_test CppExamples_net_test CppGeneratedTypes_test CppProcesses_net_test
  DataReaderKeyOnly_test DataReaderMatch_test DataReaderReliable_net_test DataReaderReliable_test
  DataReaderWire_net_test DataWriterBatch_net_test DataWriterChurn_net_test
  DataWriterDeferredDeletion_net_test DataWriterLifecycle_net_test DataWriterReliable_net_test
  DataWriterAsyncSend_net_test DataWriterUnlockedSend_net_test ListenerOutsideLocks_net_test
  ListenerStatusOutsideLocks_net_test LeaseExpiryListeners_net_test
  DataWriterStatus_net_test DataWriterWrite_net_test DebugCommands_test DefaultQos_test
  DiscoveryCapture_net_test DiscoveryFlood_net_test DiscoveryTshark_test DomainParticipantRecvThreadE2E_net_test
  DomainParticipantRecvThread_net_test EndToEndProcesses_net_test HostFacts_net_test KeyedStringPair_net_test
  MonitoringTopics_net_test MonitoringTopics_test NetLocatorInfo_net_test ParticipantRounds_net_test ProcessFacts_test
  ProcessUtility_test PublisherSend_net_test QNCustomerXmlParser_test QNDynamicData_test QNMemPool_test
  QNNetRecvThread_net_test QNNetTCPListenThread_net_test QNNetwork_net_test QNNetwork_test
  QNQosLibraryRepo_test QNQosLibraryWriteFaults_test QNSedpLocators_net_test QNSedp_test
  QNSharedMemoryProcesses_net_test QNSharedMemoryReaderLink_test QNSharedMemoryWriterLinks_net_test
  QNSharedMemory_net_test QNSpdpAnnounce_net_test QNSpdpDiscovery_net_test QNSpdpProcesses_net_test
  QNSpdpRemoteAddr_net_test QNThreadLocks_test QoSHelperAssign_test ReceivedSampleQueue_test
  RecvDispatch_net_test RecvDispatch_test ReliabilitySubmessages_test ReliableExchange_net_test
  RtpsFraming_test RtpsWireForms_test SedpProcesses_net_test ShippedLibrary_test TypeCodeCPlusPlusImpl_test
  TypeObject_test VendorTimeForm_test)
omk_add_windows_test_folder(qndds NET LIBS qndds EXCEPT ${OMK_WINDOWS_LINUX_ONLY_QNDDS_TESTS})

# The keyed-string example pair as two Wine processes: 10,000 reliable
# samples. Its own domain, so that no other test's participants meet it.
if(TARGET example_keyedstring_pubsub)
  set(pair_dir ${CMAKE_CURRENT_BINARY_DIR}/keyedstring_pair)
  file(MAKE_DIRECTORY ${pair_dir})
  add_test(NAME KeyedStringPair COMMAND example_keyedstring_pubsub --domain=211 --count=10000)
  set_tests_properties(KeyedStringPair PROPERTIES LABELS "net" TIMEOUT 200 WORKING_DIRECTORY ${pair_dir})
endif()

# The namespace test: a Windows program that the suite starts sees only
# loopback addresses, and its sockets are in the run's network namespace,
# beside the run's Wine server (scripts/wine-server).
add_executable(wine_netns_probe windows/NetnsProbe.cpp)
target_link_libraries(wine_netns_probe PRIVATE ws2_32 iphlpapi)
add_test(NAME WineNamespace.ProgramSeesOnlyLoopbackAndItsSocketsAreInTheRunsNamespace
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/wine-netns-check ${CMAKE_CROSSCOMPILING_EMULATOR}
          $<TARGET_FILE:wine_netns_probe>)
set_tests_properties(WineNamespace.ProgramSeesOnlyLoopbackAndItsSocketsAreInTheRunsNamespace PROPERTIES
  LABELS "net" TIMEOUT 120)

# The Wine rig's refusals, each on a prefix of its own (made by its first
# run): a run killed with SIGKILL of its process group leaves a server that
# the next run names within 30 s and runs beside once it is ended; a server
# in a namespace with a link besides loopback is refused.
foreach(check "killed;AKilledRunsServerIsNamedByTheNextRunWhichRunsOnceItIsEnded"
              "links;AServerInANamespaceWithLinksBesidesLoopbackIsRefused")
  list(GET check 0 mode)
  list(GET check 1 name)
  add_test(NAME WineRig.${name}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/wine-rig-check ${PROJECT_SOURCE_DIR}/scripts
            ${CMAKE_BINARY_DIR}/wineprefix-rig-${mode} ${mode})
  set_tests_properties(WineRig.${name} PROPERTIES LABELS "net" TIMEOUT 300)
endforeach()

# The logging example writes its log file below its working folder and says
# so; it fails when the file is missing.
if(TARGET example_logging)
  set(logging_dir ${CMAKE_CURRENT_BINARY_DIR}/logging_example)
  file(MAKE_DIRECTORY ${logging_dir})
  add_test(NAME LoggingExample COMMAND example_logging)
  set_tests_properties(LoggingExample PROPERTIES LABELS "unit" TIMEOUT 60 WORKING_DIRECTORY ${logging_dir}
    PASS_REGULAR_EXPRESSION "log written to .*example_logging(\\.exe)?\\.log")
endif()

# The task models of the Linux tests (a C11 active and a C++17 passive one),
# built for Windows against OMKKernel.dll alone; scripts/cross-task runs them
# in a task of the Linux stand-in task server beside a Linux model. They sit
# beside a copy of the DLL, where Windows looks for it first.
set(OMK_CROSS_TASK_DIR ${CMAKE_BINARY_DIR}/cross-task)
add_executable(omk_task_model_c ${CMAKE_CURRENT_SOURCE_DIR}/OMKKernel/TaskModelProgram.c)
set_target_properties(omk_task_model_c PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
add_executable(omk_task_model_cxx ${CMAKE_CURRENT_SOURCE_DIR}/OMKKernel/TaskModelProgram.cpp)
foreach(t omk_task_model_c omk_task_model_cxx)
  target_compile_options(${t} PRIVATE -Wall -Wextra -Werror)
  target_link_libraries(${t} PRIVATE OMKKernel)
  set_target_properties(${t} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${OMK_CROSS_TASK_DIR})
  add_custom_command(TARGET ${t} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:OMKKernel> ${OMK_CROSS_TASK_DIR})
endforeach()

# codegen_service: the command-line quoting, the process runner against the
# stand-in tools, and the service program over HTTP.
if(TARGET codegen_core)
  # Wine follows the host's symbolic links without showing a reparse point,
  # and renames folders held open without FILE_SHARE_DELETE.
  set(OMK_WINE_UNSUPPORTED_test_windows_codegen_CodegenWorkspaceFiles_test
      "CodegenWorkspaceFiles.ReparsePointsAreRefused:CodegenWorkspaceFiles.HeldFolderCannotBeRenamed")
  omk_add_windows_test_folder(windows/codegen LIBS codegen_core PkgConfig::HTTPLIB)
  foreach(t test_windows_codegen_CodegenRunner_test test_windows_codegen_CodegenService_test
            test_windows_codegen_CodegenWorkspaceFiles_test)
    if(TARGET ${t})
      target_compile_definitions(${t} PRIVATE CODEGEN_BIN_DIR="$<TARGET_FILE_DIR:codegen_service>")
      add_dependencies(${t} codegen_service codegen_tools)
    endif()
  endforeach()
endif()
