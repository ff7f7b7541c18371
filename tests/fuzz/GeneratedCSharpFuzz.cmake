# The hosted-mono harness of generated C#: the generated C# of the IDL test
# set with the binding's sources and the fuzz entry, in one assembly the
# harness loads. omk_generated_csharp_fuzz(target ok_var) sets ok_var FALSE
# when mcs or mono's embedding interface (libmono-2.0-dev) is missing.
function(omk_generated_csharp_fuzz target ok_var)
  find_program(OMK_FUZZ_MCS mcs)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(MONO_EMBED QUIET mono-2)
  endif()
  if(NOT OMK_FUZZ_MCS OR NOT MONO_EMBED_FOUND OR NOT TARGET qnddsgen)
    message(STATUS "mcs or libmono-2.0-dev missing: ${target} is not built")
    set(${ok_var} FALSE PARENT_SCOPE)
    return()
  endif()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_csharp)
  set(idl ${PROJECT_SOURCE_DIR}/tests/qnddsgen/idl)
  set(entry ${PROJECT_SOURCE_DIR}/tests/fuzz/GeneratedCSharpFuzz.cs)
  file(GLOB binding CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bindings/csharp/*.cs)
  string(REPLACE ";" " " binding_words "${binding}")
  add_custom_command(OUTPUT ${out}/GeneratedCSharpFuzz.exe
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${out}/src
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}/src
    COMMAND $<TARGET_FILE:qnddsgen> -i ${idl}/types.idl -d ${out}/src -l "C#"
    COMMAND sh -c "\"$0\" -nologo -nowarn:108,219,414 -out:\"$1\" \"$2\"/src/*.cs \"$3\" $4"
            ${OMK_FUZZ_MCS} ${out}/GeneratedCSharpFuzz.exe ${out} ${entry} "${binding_words}"
    DEPENDS qnddsgen ${idl}/types.idl ${idl}/common.idl ${binding} ${entry}
    VERBATIM)
  add_custom_target(${target}_assembly DEPENDS ${out}/GeneratedCSharpFuzz.exe)
  add_dependencies(${target} ${target}_assembly)
  target_include_directories(${target} PRIVATE ${MONO_EMBED_INCLUDE_DIRS})
  target_link_libraries(${target} PRIVATE ${MONO_EMBED_LINK_LIBRARIES})
  target_compile_definitions(${target} PRIVATE GENERATED_CSHARP_FUZZ_ASSEMBLY="${out}/GeneratedCSharpFuzz.exe")
  set(${ok_var} TRUE PARENT_SCOPE)
endfunction()
