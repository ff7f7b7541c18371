# The Windows x86-64 build (cmake/x86_64-w64-mingw32.cmake): OMKKernel.dll
# with every layer, the keyed-string and logging examples, the two example models and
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
  # The two example models as a user's Debug and Release builds would make
  # them: at -O0 and -O2, in O0/ and O2/ of the example's build folder,
  # against OMKKernel.dll alone and beside a copy of it; scripts/cross-task
  # runs each in a task of the Linux stand-in task server.
  function(omk_add_windows_model name source)
    foreach(level O0 O2)
      add_executable(${name}_${level} ${source})
      set_target_properties(${name}_${level} PROPERTIES ${ARGN}
        OUTPUT_NAME ${name} RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${level})
      target_compile_options(${name}_${level} PRIVATE -${level} -Wall -Wextra -Werror)
      target_link_libraries(${name}_${level} PRIVATE OMKKernel)
      add_custom_command(TARGET ${name}_${level} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:OMKKernel> ${CMAKE_CURRENT_BINARY_DIR}/${level})
    endforeach()
  endfunction()
  add_subdirectory(examples/model_c)
  add_subdirectory(examples/model_cpp)
endif()
# The code-generation service, its stand-in tools and sdk.
add_subdirectory(codegen_service)
if(OMK_BUILD_TESTS)
  enable_testing()
  add_subdirectory(tests)
endif()
