# Writes the Java classes of types.idl with qnddsgen, compiles them and
# WireCheck, runs the C twin that dumps its samples, type codes and key
# hashes, then WireCheck over the dump in a small heap. Without DUMPER, runs
# the checker (its class named as its file) with ARGUMENTS instead.
# Arguments: QNDDSGEN, IDL, OPTIONS, PACKAGE, OUT, JAR, JAVAC, JAVA, CHECKER, DUMPER or ARGUMENTS, EMULATOR.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/gen ${OUT}/classes)
separate_arguments(options UNIX_COMMAND "${OPTIONS}")
execute_process(COMMAND ${EMULATOR} ${QNDDSGEN} -i ${IDL} -d ${OUT}/gen -l JAVA ${options}
                WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "qnddsgen failed (${rc}):\n${log}")
endif()
file(GLOB_RECURSE files ${OUT}/gen/*.java)
execute_process(COMMAND ${JAVAC} -encoding GBK -Werror -Xlint:all -cp ${JAR} -d ${OUT}/classes ${files} ${CHECKER}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "javac (${rc}):\n${out}")
endif()
get_filename_component(checker ${CHECKER} NAME_WE)
if(DUMPER)
  execute_process(COMMAND ${EMULATOR} ${DUMPER} ${OUT}/samples.txt ${PACKAGE}
                  RESULT_VARIABLE rc OUTPUT_FILE ${OUT}/typecodes_c.txt ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "C dump failed (${rc}):\n${out}")
  endif()
  set(ARGUMENTS ${OUT}/samples.txt ${PACKAGE} ${OUT}/typecodes_c.txt)
endif()
execute_process(COMMAND ${JAVA} -Xmx64m -Xss512k -cp ${JAR}:${OUT}/classes ${checker} ${ARGUMENTS}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX MATCH "[0-9]+ checks, [0-9]+ failed" summary "${out}")
message("${summary}\n${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${checker} failed (${rc}):\n${out}")
endif()
file(REMOVE_RECURSE ${OUT})
