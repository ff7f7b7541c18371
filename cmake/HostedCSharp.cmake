# A C++ program that hosts mono: the generated C# of one IDL file with the
# binding's sources and the program's C# entry, in one assembly whose path
# the program gets as the macro `define`.
# omk_hosted_csharp(target idl entry define ok_var) sets ok_var FALSE when
# mcs or mono's embedding interface (libmono-2.0-dev) is missing.
function(omk_hosted_csharp target idl entry define ok_var)
  find_program(OMK_HOSTED_MCS mcs)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(MONO_EMBED QUIET mono-2)
  endif()
  if(NOT OMK_HOSTED_MCS OR NOT MONO_EMBED_FOUND OR NOT TARGET qnddsgen)
    message(STATUS "mcs or libmono-2.0-dev missing: ${target} is not built")
    set(${ok_var} FALSE PARENT_SCOPE)
    return()
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_csharp)
  get_filename_component(idl_dir ${idl} DIRECTORY)
  file(GLOB idl_deps ${idl_dir}/*.idl)
  file(GLOB binding CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bindings/csharp/*.cs)
  string(REPLACE ";" " " binding_words "${binding}")
  add_custom_command(OUTPUT ${out}/hosted.dll
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${out}/src
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/src
    COMMAND $<TARGET_FILE:qnddsgen> -i ${idl} -d ${out}/src -l "C#"
    COMMAND sh -c "\"$0\" -nologo -target:library -nowarn:108,219,414 -out:\"$1\" \"$2\"/src/*.cs \"$3\" $4"
            ${OMK_HOSTED_MCS} ${out}/hosted.dll ${out} ${entry} "${binding_words}"
    DEPENDS qnddsgen ${idl_deps} ${binding} ${entry}
    VERBATIM)
  add_custom_target(${target}_assembly DEPENDS ${out}/hosted.dll)
  add_dependencies(${target} ${target}_assembly)
  target_include_directories(${target} PRIVATE ${MONO_EMBED_INCLUDE_DIRS} ${PROJECT_SOURCE_DIR}/bindings/csharp)
  target_link_libraries(${target} PRIVATE ${MONO_EMBED_LINK_LIBRARIES})
  target_compile_definitions(${target} PRIVATE ${define}="${out}/hosted.dll")
  set(${ok_var} TRUE PARENT_SCOPE)
endfunction()
