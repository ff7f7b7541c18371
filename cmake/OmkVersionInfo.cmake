# Writes the build facts omkVersion reports into OUT. The build time is
# taken anew only when the branch, the commit, the compiler or the version
# changes, so an unchanged revision leaves the header and its one unit alone.
# In: OUT, SOURCE_DIR, COMPILER, VERSION.
set(branch "unknown")
set(hash "0000000000000000000000000000000000000000")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --abbrev-ref HEAD WORKING_DIRECTORY ${SOURCE_DIR}
                  OUTPUT_VARIABLE b OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rb ERROR_QUIET)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse HEAD WORKING_DIRECTORY ${SOURCE_DIR}
                  OUTPUT_VARIABLE h OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rh ERROR_QUIET)
  if(rb EQUAL 0 AND NOT b STREQUAL "")
    set(branch "${b}")
  endif()
  if(rh EQUAL 0 AND h MATCHES "^[0-9a-f]+$")
    string(LENGTH "${h}" n)
    if(n EQUAL 40)
      set(hash "${h}")
    endif()
  endif()
endif()
# Quotes and backslashes cannot reach the C string.
string(REGEX REPLACE "[\"\\\\]" "_" branch "${branch}")
string(REGEX REPLACE "[\"\\\\]" "_" COMPILER "${COMPILER}")
set(facts "#define OMK_GIT_BRANCH \"${branch}\"\n#define OMK_GIT_HASH \"${hash}\"\n"
          "#define OMK_COMPILER \"${COMPILER}\"\n#define OMK_VERSION \"${VERSION}\"\n")
string(CONCAT facts ${facts})
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  string(FIND "${old}" "${facts}" at)
  if(at EQUAL 0)
    return()
  endif()
endif()
string(TIMESTAMP date "%Y-%m-%d %H:%M:%S")
file(WRITE "${OUT}" "${facts}#define OMK_BUILD_DATE \"${date}\"\n")
