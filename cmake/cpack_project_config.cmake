# Read by cpack before it makes each package (CPACK_PROJECT_CONFIG_FILE, set in
# reproducible.cmake), so that plain `cpack` in a build directory makes the same bytes from
# the same commit for anyone.

# CPack stamps zip entries, tar entries, ar members and gzip headers with SOURCE_DATE_EPOCH
# when it is set, and with the current time otherwise. The builder's own value wins; without
# one, the time the build took from the last commit (source_date_epoch.cmake).
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "" AND NOT "${CPACK_HB_SOURCE_DATE_EPOCH}" STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_HB_SOURCE_DATE_EPOCH}")
endif()

# A zip entry's main time field is an MS-DOS date and time, which has no time zone: it is
# written in the packager's local time, so the same moment packaged in Tokyo and in London
# gives different bytes. Packages are made in UTC, as the entries' Unix time field already is.
set(ENV{TZ} "UTC0")
