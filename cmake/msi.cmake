# The installer a Windows user receives beside the zip: `cpack` in the Windows build makes
# hellobutton-<version>-x64.msi with msitools' wixl from resources/hellobutton.wxs, through
# CPack's External generator, whose script (msi_package.cmake beside this file) stages the
# same files as the zip and builds the package reproducibly. Included by the directory that
# sets up CPack, before include(CPack); `cpack -G External` makes the MSI alone, and
# `cpack -G External -R <version>` a package of another version (the tests make a later one).
include_guard(DIRECTORY)
# msitools is a Linux tool: a build on Windows itself makes the zip alone.
if(CMAKE_HOST_WIN32)
  return()
endif()

# The package's identity. The upgrade code never changes: it is how a later version finds
# an earlier one to replace. The product code is derived from it and the version.
set(CPACK_HB_MSI_UPGRADE_CODE D77522D3-B48E-4DDC-9C78-72EB398CCE19)
set(CPACK_HB_MSI_PRODUCT_NAME "Hello Button")
set(CPACK_HB_MSI_MANUFACTURER "The hellobutton developers")

find_program(HB_WIXL wixl)
find_program(HB_MSIBUILD msibuild)
find_program(HB_FAKETIME faketime)
set(CPACK_HB_WIXL ${HB_WIXL})
set(CPACK_HB_MSIBUILD ${HB_MSIBUILD})
set(CPACK_HB_FAKETIME ${HB_FAKETIME})
set(CPACK_HB_MSI_SOURCE ${CMAKE_SOURCE_DIR}/resources/hellobutton.wxs)
set(CPACK_HB_MSI_ICON ${HB_MAINICON})
set(CPACK_HB_SOURCE_DATE_EPOCH ${HB_SOURCE_DATE_EPOCH})
set(CPACK_EXTERNAL_REQUESTED_VERSIONS 1.0)
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/msi_package.cmake)
list(APPEND CPACK_GENERATOR External)

# The package as an administrator and a user meet it, in a Wine prefix of its own; and two
# packagings of one build, at different times, give the same bytes.
set(_hb_msi_test_env
  HB_BUILD=${CMAKE_BINARY_DIR}
  HB_VERSION=${PROJECT_VERSION}
  HB_MSI_UPGRADE_CODE=${CPACK_HB_MSI_UPGRADE_CODE}
  HB_MAINICON=${HB_MAINICON}
  HB_SOURCE_DATE_EPOCH=${HB_SOURCE_DATE_EPOCH}
  HB_EXE=$<TARGET_FILE:hellobutton>
  HB_PROBE_EXE=$<TARGET_FILE:e2eprobe>
  HB_SCREENSHOTS=${CMAKE_BINARY_DIR}/screenshots/msi
  PYTHONDONTWRITEBYTECODE=1)
foreach(test installed reproducible)
  add_test(NAME package_msi_${test}
    COMMAND ${CMAKE_COMMAND} -E env ${_hb_msi_test_env} /usr/bin/python3 -m unittest -v test_msi_${test}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/package)
  # cpack runs in this build directory for the zip, the installer and the second build too.
  set_tests_properties(package_msi_${test} PROPERTIES LABELS package TIMEOUT 300 RESOURCE_LOCK cpack)
endforeach()
