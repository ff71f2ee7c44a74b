# The time that every timestamp a build writes into what it ships carries (PE headers,
# zip, tar and ar entries, installer summaries), so that the same source builds to the
# same bytes: SOURCE_DATE_EPOCH when the builder sets it, otherwise the time of the last
# commit, so that a build from a clone needs nothing more. Sets HB_SOURCE_DATE_EPOCH
# (seconds since 1970, UTC), or leaves it empty outside a clone without the variable,
# where the build then stamps the current time as the tools do by default.
include_guard(GLOBAL)

set(HB_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(HB_SOURCE_DATE_EPOCH STREQUAL "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(
      COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
      OUTPUT_VARIABLE HB_SOURCE_DATE_EPOCH
      OUTPUT_STRIP_TRAILING_WHITESPACE
      ERROR_QUIET
      RESULT_VARIABLE _hb_git_result)
    if(NOT _hb_git_result EQUAL 0)
      set(HB_SOURCE_DATE_EPOCH "")
    else()
      # A commit made since the build was configured moves the time: the build configures
      # itself again, so that its packages carry the time a clone of that commit gives them.
      execute_process(
        COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} rev-parse --absolute-git-dir
        OUTPUT_VARIABLE _hb_git_dir
        OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET)
      if(EXISTS "${_hb_git_dir}/logs/HEAD")
        set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_hb_git_dir}/logs/HEAD")
      endif()
    endif()
  endif()
endif()
if(NOT HB_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  if(NOT HB_SOURCE_DATE_EPOCH STREQUAL "")
    message(WARNING "SOURCE_DATE_EPOCH is not a whole number of seconds: ${HB_SOURCE_DATE_EPOCH}")
  endif()
  set(HB_SOURCE_DATE_EPOCH "")
  message(STATUS "No SOURCE_DATE_EPOCH and no commit to take it from: timestamps are the build's")
endif()
