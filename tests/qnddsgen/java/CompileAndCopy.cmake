# Writes the Java classes of one IDL file with qnddsgen, compiles every written
# file against qndds.jar with all warnings as errors, then runs CopyCheck over them.
# Arguments: QNDDSGEN, IDL, OPTIONS (qnddsgen options), OUT, JAR, JAVAC, JAVA, CHECKER, and
# EMULATOR to run a cross-built qnddsgen (empty otherwise).
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/gen ${OUT}/classes ${OUT}/check)
separate_arguments(options UNIX_COMMAND "${OPTIONS}")
execute_process(COMMAND ${EMULATOR} ${QNDDSGEN} -i ${IDL} -d ${OUT}/gen -l JAVA ${options}
                WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "qnddsgen failed (${rc}):\n${log}")
endif()
if(log MATCHES "cannot refer type")
  message(FATAL_ERROR "unexpected default-package warning:\n${log}")
endif()
file(GLOB_RECURSE files ${OUT}/gen/*.java)
list(LENGTH files count)
if(count EQUAL 0)
  message(FATAL_ERROR "qnddsgen wrote no Java file:\n${log}")
endif()
execute_process(COMMAND ${JAVAC} -encoding GBK -Werror -Xlint:all -cp ${JAR} -d ${OUT}/classes ${files}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
  message(FATAL_ERROR "javac over the ${count} written files (${rc}):\n${out}")
endif()
execute_process(COMMAND ${JAVAC} -encoding UTF-8 -Werror -Xlint:all -cp ${JAR}:${OUT}/classes -d ${OUT}/check ${CHECKER}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "javac CopyCheck (${rc}):\n${out}")
endif()
execute_process(COMMAND ${JAVA} -cp ${JAR}:${OUT}/classes:${OUT}/check CopyCheck ${files}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${count} files compiled; ${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "CopyCheck failed (${rc})")
endif()
file(REMOVE_RECURSE ${OUT})
