# CPack's External generator runs this script (see msi.cmake) after it has installed the
# Windows build into its staging folder, the same files the zip holds. It builds
# <name>-<version>-x64.msi from the WiX source with msitools' wixl and hands it back to CPack,
# which copies it into the package folder (the build folder, or cpack -B).
#
# Two builds of one commit give the same bytes. Left alone, wixl takes a fresh package code
# and stamps the current time into the summary information, and the cabinet inside keeps each
# file's modification time. So here the product code is derived from the upgrade code and the
# version (a name-based UUID: each version is a product of its own, as a major upgrade needs,
# and every build of one version the same product); the package code from the commit's time,
# the version and the bytes packed (so that a package with other contents never reuses a
# code); the files' times and the summary's are the commit's time, and msitools' msibuild
# writes the package code into the summary.

foreach(tool WIXL:wixl:wixl MSIBUILD:msibuild:msitools FAKETIME:faketime:faketime)
  string(REPLACE ":" ";" tool ${tool})
  list(GET tool 0 var)
  list(GET tool 1 name)
  list(GET tool 2 package)
  if(NOT CPACK_HB_${var})
    message(FATAL_ERROR "The Windows installer needs ${name} (Debian package ${package}; "
                        "scripts/packages.sh installs it): configure the build again once it is there.")
  endif()
endforeach()

# Windows Installer reads ProductVersion as major.minor.build, at most 255.255.65535, and
# compares only those three fields to decide between an upgrade and a downgrade.
set(version ${CPACK_PACKAGE_VERSION})
set(version_fits FALSE)
if(version MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
  if(CMAKE_MATCH_1 LESS_EQUAL 255 AND CMAKE_MATCH_2 LESS_EQUAL 255 AND CMAKE_MATCH_3 LESS_EQUAL 65535)
    set(version_fits TRUE)
  endif()
endif()
if(NOT version_fits)
  message(FATAL_ERROR "The Windows installer cannot carry the version '${version}': "
                      "it must be major.minor.build, at most 255.255.65535.")
endif()

set(epoch ${CPACK_HB_SOURCE_DATE_EPOCH})
if(epoch STREQUAL "")
  string(TIMESTAMP epoch "%s" UTC)
endif()
# string(TIMESTAMP) reads SOURCE_DATE_EPOCH in place of the current time: the commit's time as
# a date, for faketime. TZ=UTC makes faketime read the date as UTC too.
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
string(TIMESTAMP frozen_time "%Y-%m-%d %H:%M:%S" UTC)
set(ENV{TZ} UTC)
# wixl sees the clock stopped at the commit's time, and the files' real times.
set(ENV{NO_FAKE_STAT} 1)

# wixl takes the files the WiX source names relative to its working folder: the staged files
# and the icon, each stamped with the commit's time.
set(work ${CPACK_TOPLEVEL_DIRECTORY}/msi)
file(REMOVE_RECURSE ${work})
file(COPY ${CPACK_TEMPORARY_DIRECTORY}/ DESTINATION ${work})
file(COPY_FILE ${CPACK_HB_MSI_ICON} ${work}/mainicon.ico)
file(GLOB packed LIST_DIRECTORIES false RELATIVE ${work} ${work}/*)
list(SORT packed)
execute_process(COMMAND touch --no-dereference --date=@${epoch} ${packed}
  WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)

set(upgrade_code ${CPACK_HB_MSI_UPGRADE_CODE})
string(UUID product_code NAMESPACE ${upgrade_code} NAME "${version}" TYPE SHA1 UPPER)
file(SHA256 ${CPACK_HB_MSI_SOURCE} contents)
foreach(file IN LISTS packed)
  file(SHA256 ${work}/${file} digest)
  string(APPEND contents "\n${file} ${digest}")
endforeach()
string(UUID package_code NAMESPACE ${upgrade_code} NAME "${version} ${epoch}\n${contents}" TYPE SHA1 UPPER)

set(msi ${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_NAME}-${version}-x64.msi)
set(name ${CPACK_HB_MSI_PRODUCT_NAME})
set(manufacturer ${CPACK_HB_MSI_MANUFACTURER})
execute_process(
  COMMAND ${CPACK_HB_FAKETIME} -f "${frozen_time}"
          ${CPACK_HB_WIXL} --arch x64 -o ${msi} ${CPACK_HB_MSI_SOURCE}
          -D Version=${version} -D ProductCode=${product_code} -D UpgradeCode=${upgrade_code}
          -D "ProductName=${name}" -D "Manufacturer=${manufacturer}"
  COMMAND_ECHO NONE
  WORKING_DIRECTORY ${work}
  COMMAND_ERROR_IS_FATAL ANY)
# The summary: subject, author, platform and language, and the package code; msibuild
# keeps the times wixl wrote.
execute_process(
  COMMAND ${CPACK_HB_MSIBUILD} ${msi} -s "${name} ${version}" "${manufacturer}" "x64;1033" "{${package_code}}"
  WORKING_DIRECTORY ${work}
  COMMAND_ERROR_IS_FATAL ANY)

set(CPACK_EXTERNAL_BUILT_PACKAGES ${msi})
