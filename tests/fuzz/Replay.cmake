# Replays every seed corpus and saved reproducer through its harness once, as a
# CTest test of the sanitizer build. Corpus: tests/fuzz/corpus/<harness>/,
# reproducers: tests/fuzz/repro/<harness>/.
file(GLOB harnesses CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*_fuzz.cpp")
foreach(src ${harnesses})
  get_filename_component(name ${src} NAME_WE)
  set(target "replay_${name}")
  add_executable(${target} ${src} ${CMAKE_CURRENT_LIST_DIR}/ReplayMain.cpp)
  target_link_libraries(${target} PRIVATE qnbase qndds_test_seams qndds aub codegen_core Threads::Threads)
  add_test(NAME fuzz_replay.${name}
           COMMAND ${target} ${CMAKE_CURRENT_LIST_DIR}/corpus/${name} ${CMAKE_CURRENT_LIST_DIR}/repro/${name})
  set_tests_properties(fuzz_replay.${name} PROPERTIES TIMEOUT 300 LABELS unit)
endforeach()
if(TARGET replay_IdlFrontEnd_fuzz)
  target_link_libraries(replay_IdlFrontEnd_fuzz PRIVATE qnddsgen_frontend)
endif()
if(TARGET replay_GeneratedC_fuzz)
  target_sources(replay_GeneratedC_fuzz PRIVATE $<TARGET_OBJECTS:gen_c_default_plain>)
  target_include_directories(replay_GeneratedC_fuzz PRIVATE ${CMAKE_BINARY_DIR}/tests/qnddsgen/gen_default)
endif()
