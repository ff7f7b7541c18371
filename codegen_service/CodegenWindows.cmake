# The Windows build of the service. Debian ships cpp-httplib compiled for
# Linux only, so its Debian source (the version installed for the Linux
# build), which scripts/install-deps unpacked, is compiled here, split into
# header and source by its own script. Configuring needs no network.
# RapidJSON is headers only: its folder alone is put on the include path,
# not the host's whole one.
if(DEFINED ENV{OMK_DEB_SRC_DIR})
  set(omk_deb_src_default $ENV{OMK_DEB_SRC_DIR})
else()
  set(omk_deb_src_default /usr/local/src/omkkernel-deb-src)
endif()
set(OMK_DEB_SRC_DIR ${omk_deb_src_default} CACHE PATH "Where scripts/install-deps unpacked the Debian sources")
execute_process(
  COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/fetch-deb-source --unpacked-only libcpp-httplib-dev ${OMK_DEB_SRC_DIR}
  OUTPUT_VARIABLE CODEGEN_HTTPLIB_SOURCE OUTPUT_STRIP_TRAILING_WHITESPACE
  ERROR_VARIABLE fetch_error
  RESULT_VARIABLE fetch_result)
if(NOT fetch_result EQUAL 0 OR NOT EXISTS ${CODEGEN_HTTPLIB_SOURCE}/split.py)
  message(FATAL_ERROR "no Debian source of cpp-httplib in ${OMK_DEB_SRC_DIR}: ${fetch_error}")
endif()
set(CODEGEN_HTTPLIB_SPLIT ${CMAKE_BINARY_DIR}/cpp-httplib)
execute_process(
  COMMAND python3 ${CODEGEN_HTTPLIB_SOURCE}/split.py -o ${CODEGEN_HTTPLIB_SPLIT}
  RESULT_VARIABLE split_result)
if(NOT split_result EQUAL 0)
  message(FATAL_ERROR "cannot split cpp-httplib")
endif()
add_library(cpp_httplib_win STATIC ${CODEGEN_HTTPLIB_SPLIT}/httplib.cc)
# Outside code: its warnings are not ours to mend.
target_compile_options(cpp_httplib_win PRIVATE -w)
target_include_directories(cpp_httplib_win SYSTEM PUBLIC ${CODEGEN_HTTPLIB_SPLIT})
target_link_libraries(cpp_httplib_win PUBLIC ws2_32 Threads::Threads)
add_library(PkgConfig::HTTPLIB ALIAS cpp_httplib_win)

set(CODEGEN_HOST_INCLUDE ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${CODEGEN_HOST_INCLUDE})
file(CREATE_LINK /usr/include/rapidjson ${CODEGEN_HOST_INCLUDE}/rapidjson SYMBOLIC)
if(NOT EXISTS ${CODEGEN_HOST_INCLUDE}/rapidjson/document.h)
  message(FATAL_ERROR "RapidJSON (rapidjson-dev) is missing")
endif()

set(CODEGEN_PLATFORM_SOURCES ProcessRunner_win.cpp WorkspaceFiles_win.cpp)

# The service's units see the lean Windows headers, without min and max macros.
set(CODEGEN_PLATFORM_DEFINITIONS WIN32_LEAN_AND_MEAN NOMINMAX)
