# The Windows x86-64 build (cmake/x86_64-w64-mingw32.cmake): the base
# library, the DDS foundation units and the control messages, with their unit
# tests run under Wine. The rest of the library is not part of it yet.
add_subdirectory(QNBase)
add_subdirectory(qndds)
add_subdirectory(AubCommonLib)
if(OMK_BUILD_EXAMPLES)
  add_subdirectory(examples/keyedstring_pubsub)
endif()
if(OMK_BUILD_TESTS)
  enable_testing()
  add_subdirectory(tests)
endif()
