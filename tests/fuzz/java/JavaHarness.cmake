# The generated Java of the IDL test set (package "fuzz") and the Java half of
# GeneratedJava_fuzz, for the fuzz build and for its replay in the test build.
# GENERATED_JAVA_HARNESS is true when a JDK with its invocation interface is there.
include(${PROJECT_SOURCE_DIR}/cmake/JavaInvocation.cmake)
set(GENERATED_JAVA_HARNESS FALSE)
if(JNI_FOUND AND TARGET qndds_java)
  set(GENERATED_JAVA_HARNESS TRUE)
endif()

function(generated_java_harness target)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_java)
  set(fuzz_dir ${PROJECT_SOURCE_DIR}/tests/fuzz)
  add_custom_command(OUTPUT ${out}.stamp
    COMMAND ${CMAKE_COMMAND} -DQNDDSGEN=$<TARGET_FILE:qnddsgen> -DIDL=${PROJECT_SOURCE_DIR}/tests/qnddsgen/idl/types.idl
            "-DOPTIONS=-java_package fuzz" -DOUT=${out} -DJAR=$<TARGET_PROPERTY:qndds_java,JAR_FILE>
            -DJAVAC=${Java_JAVAC_EXECUTABLE} -DEXTRA=${fuzz_dir}/java/GeneratedJavaFuzz.java
            -DSTAMP=${out}.stamp -P ${fuzz_dir}/java/CompileGenerated.cmake
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DEPENDS qnddsgen qndds_java ${PROJECT_SOURCE_DIR}/tests/qnddsgen/idl/types.idl
            ${PROJECT_SOURCE_DIR}/tests/qnddsgen/idl/common.idl ${fuzz_dir}/java/GeneratedJavaFuzz.java)
  add_custom_target(${target}_classes DEPENDS ${out}.stamp)
  add_dependencies(${target} ${target}_classes)
  get_target_property(jar qndds_java JAR_FILE)
  target_compile_definitions(${target} PRIVATE GENERATED_JAVA_FUZZ_CLASSPATH="${jar}:${out}/classes")
  target_include_directories(${target} PRIVATE ${JNI_INCLUDE_DIRS})
  target_link_libraries(${target} PRIVATE ${JNI_LIBRARIES})
  set_target_properties(${target} PROPERTIES BUILD_RPATH "${JAVA_INVOCATION_RPATH}")
endfunction()
