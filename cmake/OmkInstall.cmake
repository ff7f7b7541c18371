# What `cmake --install` ships: the shared library, the public headers, the
# IDL compiler, the stand-in task server when it is built, the clock QoS
# profile, example configuration files and models, the user documentation,
# the Java and C# bindings, the QNDDS folder of the generated build files, a
# CMake package and a pkg-config file; and the Debian package CPack makes of
# the same tree.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(OMK_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/omkkernel)
set(OMK_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/omkkernel)
set(OMK_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/OMKKernel)

# C and C++ users see the same three folders: "OMKKernel/OMKKernel.h" and the
# QNDDS headers, which include one another by bare name.
target_include_directories(OMKKernel INTERFACE $<INSTALL_INTERFACE:${OMK_INSTALL_INCLUDEDIR}>
  $<INSTALL_INTERFACE:${OMK_INSTALL_INCLUDEDIR}/QNDDSCoreInterface>
  $<INSTALL_INTERFACE:${OMK_INSTALL_INCLUDEDIR}/CPlusPlusInterface>)

install(TARGETS OMKKernel EXPORT OMKKernelTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/OMKKernel/OMKKernel.h ${PROJECT_SOURCE_DIR}/include/OMKKernel/OMKModelBase.h
        DESTINATION ${OMK_INSTALL_INCLUDEDIR}/OMKKernel)
# The template bodies (.cpp) in these folders are included by their headers.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/QNDDSCoreInterface ${PROJECT_SOURCE_DIR}/include/CPlusPlusInterface
        DESTINATION ${OMK_INSTALL_INCLUDEDIR})
# Telecom start-up; its header includes system headers only. The clock
# service's headers include the base library and stay private.
install(FILES ${PROJECT_SOURCE_DIR}/QNTelecom/QNTelecom.h DESTINATION ${OMK_INSTALL_INCLUDEDIR}/QNTelecom)

install(TARGETS qnddsgen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET omk-taskserver)
  set_target_properties(omk-taskserver PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
  install(TARGETS omk-taskserver RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${CLOCKSERVICE_QOS_PROFILES}
              ${PROJECT_SOURCE_DIR}/OMKKernel/config/config.ini
              ${PROJECT_SOURCE_DIR}/OMKKernel/config/ModelConfig.xml
        DESTINATION ${OMK_INSTALL_DATADIR})
# The example models with their configuration, to copy and build against
# the installed package: every file docs/writing-a-model.md quotes is one
# of theirs.
foreach(example model_c model_cpp model_c_passive model_typed)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/${example}/ DESTINATION ${OMK_INSTALL_DATADIR}/examples/${example})
endforeach()
# The user documentation, laid out as in the source tree so that its links
# hold: README.md and docs/.
set(OMK_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/omkkernel)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${OMK_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${OMK_INSTALL_DOCDIR}/docs FILES_MATCHING PATTERN "*.md")

# The language bindings that qnddsgen's Java and C# output compile and run
# against, each with its native half (which holds its own static copy of
# QNDDS and loads nothing of the prefix). Java as Debian places it: the jar
# in share/java, the JNI library in lib/jni (on the JVM's default library
# path under /usr). C#: the assembly and its native library side by side,
# where mono looks for the library first.
set(OMK_INSTALL_JAVADIR ${CMAKE_INSTALL_DATADIR}/java)
set(OMK_INSTALL_JNIDIR ${CMAKE_INSTALL_LIBDIR}/jni)
set(OMK_INSTALL_CLIDIR ${CMAKE_INSTALL_LIBDIR}/cli/qndds)
if(TARGET qndds_java)
  install_jar(qndds_java DESTINATION ${OMK_INSTALL_JAVADIR})
endif()
if(TARGET qnddsjava)
  install(TARGETS qnddsjava LIBRARY DESTINATION ${OMK_INSTALL_JNIDIR})
endif()
if(TARGET qndds_csharp)
  install(FILES ${OMK_CSHARP_BINDING} DESTINATION ${OMK_INSTALL_CLIDIR})
endif()
if(TARGET qnddscsharp)
  install(TARGETS qnddscsharp LIBRARY DESTINATION ${OMK_INSTALL_CLIDIR})
endif()

# The QNDDS folder that the makefiles and Eclipse projects qnddsgen writes
# expect as QNDDS_HOME, laid out as the build stages it (qndds/CMakeLists.txt):
# the QNDDS archive once, under the library names those files link, the
# header folders as links to the installed ones, and the clock's profile file,
# so that the one QNDDS_HOME also serves the programs built there. Links are
# relative: an unpacked or moved tree keeps them.
set(OMK_INSTALL_SDKDIR ${CMAKE_INSTALL_LIBDIR}/omkkernel/sdk)
set(OMK_SDK_LINKS ${PROJECT_BINARY_DIR}/sdk-install)
file(REMOVE_RECURSE ${OMK_SDK_LINKS})
file(MAKE_DIRECTORY ${OMK_SDK_LINKS}/lib ${OMK_SDK_LINKS}/include/QNDDSRPCInterface)
function(omk_sdk_link link target)  # both relative to the prefix
  if(IS_ABSOLUTE "${target}")
    set(to "${target}")
  else()
    get_filename_component(from "/${OMK_INSTALL_SDKDIR}/${link}" DIRECTORY)
    file(RELATIVE_PATH to "${from}" "/${target}")
  endif()
  file(CREATE_LINK "${to}" "${OMK_SDK_LINKS}/${link}" SYMBOLIC)
endfunction()
omk_sdk_link(include/QNDDSCoreInterface ${OMK_INSTALL_INCLUDEDIR}/QNDDSCoreInterface)
omk_sdk_link(include/CPlusPlusInterface ${OMK_INSTALL_INCLUDEDIR}/CPlusPlusInterface)
# The C headers are the dual C/C++ entity headers of the C++ interface folder.
omk_sdk_link(include/CInterface ${OMK_INSTALL_INCLUDEDIR}/CPlusPlusInterface)
omk_sdk_link(QNDDS_QOS_PROFILES.xml ${OMK_INSTALL_DATADIR}/QNDDS_QOS_PROFILES.xml)
# Debug and release names and the remote-procedure-call names alike: the
# remote-procedure-call runtime is headers of the C++ interface folder.
foreach(name QNDDSCzd QNDDSCppz QNDDSCppzd QNDDSRPCz QNDDSRPCzd)
  omk_sdk_link(lib/lib${name}.a ${OMK_INSTALL_SDKDIR}/lib/libQNDDSCz.a)
endforeach()
install(FILES $<TARGET_FILE:qndds> DESTINATION ${OMK_INSTALL_SDKDIR}/lib RENAME libQNDDSCz.a)
install(DIRECTORY ${OMK_SDK_LINKS}/ DESTINATION ${OMK_INSTALL_SDKDIR})

install(EXPORT OMKKernelTargets NAMESPACE OMKKernel:: DESTINATION ${OMK_INSTALL_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/OMKKernelConfig.cmake.in
  ${PROJECT_BINARY_DIR}/OMKKernelConfig.cmake
  INSTALL_DESTINATION ${OMK_INSTALL_CMAKEDIR}
  PATH_VARS OMK_INSTALL_DATADIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/OMKKernelConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/OMKKernelConfig.cmake ${PROJECT_BINARY_DIR}/OMKKernelConfigVersion.cmake
        DESTINATION ${OMK_INSTALL_CMAKEDIR})

# The prefix is found from the file's own place, so an unpacked or moved
# tree still works.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(OMK_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH OMK_PC_UP "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" OMK_PC_UP "${OMK_PC_UP}")
  set(OMK_PC_PREFIX "\${pcfiledir}/${OMK_PC_UP}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/OMKKernel.pc.in ${PROJECT_BINARY_DIR}/OMKKernel.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/OMKKernel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# `cpack -G DEB` in the Release tree (make package).
set(OMK_DEB_MAINTAINER "OMK runtime developers <omk-dev@localhost>" CACHE STRING
    "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME omkkernel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "OMK runtime library for distributed simulation models, with its IDL compiler")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${OMK_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What runs the generated Java and C# programs over the bindings.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "default-jre-headless | java-runtime-headless, mono-runtime")
# A shlibs entry for the library, so that the package's own programs that
# link it resolve their dependency on it.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
include(CPack)
