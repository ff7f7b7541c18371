# Writes the Java classes of an IDL file with qnddsgen and compiles them with
# the extra sources against qndds.jar.
# Arguments: QNDDSGEN, IDL, OPTIONS, OUT, JAR, JAVAC, EXTRA (a ;-list), STAMP.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/src ${OUT}/classes)
separate_arguments(options UNIX_COMMAND "${OPTIONS}")
execute_process(COMMAND ${QNDDSGEN} -i ${IDL} -d ${OUT}/src -l JAVA ${options}
                WORKING_DIRECTORY ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "qnddsgen failed (${rc}):\n${log}")
endif()
file(GLOB_RECURSE files ${OUT}/src/*.java)
string(REPLACE "," ";" extra "${EXTRA}")
execute_process(COMMAND ${JAVAC} -encoding GBK -cp ${JAR} -d ${OUT}/classes ${files} ${extra}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "javac (${rc}):\n${out}")
endif()
file(TOUCH ${STAMP})
