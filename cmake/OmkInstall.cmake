# What `cmake --install` ships: the shared library, the public headers, the
# IDL compiler, the stand-in task server when it is built, the clock QoS
# profile and example configuration files, a CMake package and a pkg-config
# file; and the Debian package CPack makes of the same tree.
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
# A shlibs entry for the library, so that the package's own programs that
# link it resolve their dependency on it.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
include(CPack)
