# The Windows x86-64 build (cmake/x86_64-w64-mingw32.cmake): the base
# library, QNDDS, the control messages, the keyed-string and logging
# examples and codegen_service, with their tests run under Wine. OMKKernel and the layers
# between it and QNDDS are not part of it yet.
add_subdirectory(QNBase)
add_subdirectory(qndds)
add_subdirectory(AubCommonLib)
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
