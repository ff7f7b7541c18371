# The Windows x86-64 build (cmake/x86_64-w64-mingw32.cmake): OMKKernel.dll
# with every layer, the keyed-string and logging examples and
# codegen_service, with their tests run under Wine.
# RapidXML is headers only: its folder alone goes on the include path, not
# the host's whole one.
set(OMK_HOST_INCLUDE ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${OMK_HOST_INCLUDE})
file(CREATE_LINK /usr/include/rapidxml ${OMK_HOST_INCLUDE}/rapidxml SYMBOLIC)
if(NOT EXISTS ${OMK_HOST_INCLUDE}/rapidxml/rapidxml.hpp)
  message(FATAL_ERROR "RapidXML (librapidxml-dev) is missing")
endif()
set(RAPIDXML_INCLUDE_DIR ${OMK_HOST_INCLUDE} CACHE PATH "RapidXML's folder for the Windows build" FORCE)
add_subdirectory(QNBase)
add_subdirectory(qndds)
add_subdirectory(AubCommonLib)
add_subdirectory(QNTelecom)
add_subdirectory(ClockService)
add_subdirectory(OMKKernel)
if(OMK_BUILD_EXAMPLES)
  add_subdirectory(examples/keyedstring_pubsub)
  add_subdirectory(examples/logging)
endif()
# The code-generation service, its stand-in tools and sdk.
add_subdirectory(codegen_service)
if(OMK_BUILD_TESTS)
  enable_testing()
  add_subdirectory(tests)
endif()
