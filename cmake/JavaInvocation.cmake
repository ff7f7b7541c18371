# The JVM invocation interface of the JDK whose javac builds the Java binding:
# JNI_FOUND, JNI_INCLUDE_DIRS and JNI_LIBRARIES (libjvm first), and
# JAVA_INVOCATION_RPATH, the folder of libjvm.
if(Java_JAVAC_EXECUTABLE AND NOT DEFINED ENV{JAVA_HOME})
  get_filename_component(javac_real ${Java_JAVAC_EXECUTABLE} REALPATH)
  get_filename_component(jdk_bin ${javac_real} DIRECTORY)
  get_filename_component(JAVA_HOME ${jdk_bin} DIRECTORY)
endif()
find_package(JNI QUIET COMPONENTS JVM)
if(JNI_FOUND)
  list(GET JNI_LIBRARIES 0 jvm_library)
  get_filename_component(JAVA_INVOCATION_RPATH ${jvm_library} DIRECTORY)
endif()
