# The program's icon, rendered at build time from the vector drawings in resources/icon/.
#
# mainicon.svg is drawn for 256, 128, 96 and 64 pixels. 48, 32 and 16 pixels have drawings of
# their own, mainicon-<size>.svg, laid out on the pixel grid, because the large drawing scaled
# down that far blurs. A mainicon-<size>.css beside them, if there is one, is applied when the
# large drawing is rendered at that size, to leave out details too small to read there.
#
# rsvg-convert (Debian package librsvg2-bin) renders each size to a 32-bit PNG; icotool
# (Debian package icoutils) packs the PNGs into the ICO that the Windows resources embed. A
# Linux build can install the same PNGs into the hicolor theme, for example:
#
#   include(${CMAKE_SOURCE_DIR}/cmake/icon.cmake)
#   hb_add_icon_pngs(icon_pngs ${CMAKE_CURRENT_BINARY_DIR}/icon pngs)
#   add_dependencies(hellobutton icon_pngs)
#   foreach(size png IN ZIP_LISTS HB_ICON_SIZES pngs)
#     install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps
#             RENAME hellobutton.png)
#   endforeach()
#   install(FILES ${HB_ICON_SCALABLE_SVG} DESTINATION share/icons/hicolor/scalable/apps
#           RENAME hellobutton.svg)

# The variables below belong to the including directory, so each directory that renders the
# icon includes this file itself.
include_guard(DIRECTORY)

get_filename_component(HB_ICON_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/../resources/icon ABSOLUTE)

# Every size the icon comes in, largest first: the order of the images in the ICO.
set(HB_ICON_SIZES 256 128 96 64 48 32 16)
# The sizes drawn on the pixel grid, each from its own drawing.
set(HB_ICON_PIXEL_SIZES 48 32 16)
# The drawing for the large sizes, and the one to install as the scalable icon.
set(HB_ICON_SCALABLE_SVG ${HB_ICON_SOURCE_DIR}/mainicon.svg)

# HB_ICON_SVGS: every drawing, in the order of HB_ICON_SIZES with each drawing named once.
set(HB_ICON_SVGS ${HB_ICON_SCALABLE_SVG})
foreach(size IN LISTS HB_ICON_PIXEL_SIZES)
  list(APPEND HB_ICON_SVGS ${HB_ICON_SOURCE_DIR}/mainicon-${size}.svg)
endforeach()

find_program(HB_RSVG_CONVERT rsvg-convert)
find_program(HB_ICOTOOL icotool)
if(NOT HB_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert is needed to render the icon "
                      "(Debian package librsvg2-bin; scripts/packages.sh installs it).")
endif()

# hb_icon_source(<size> <svg-var> <css-var>)
# The drawing that <size> is rendered from, and the stylesheet applied to it ("" if none).
function(hb_icon_source size svg_var css_var)
  if(NOT size IN_LIST HB_ICON_SIZES)
    message(FATAL_ERROR "hb_icon_source: the icon has no ${size}-pixel image "
                        "(its sizes are ${HB_ICON_SIZES})")
  endif()
  set(css "")
  if(size IN_LIST HB_ICON_PIXEL_SIZES)
    set(svg ${HB_ICON_SOURCE_DIR}/mainicon-${size}.svg)
  else()
    set(svg ${HB_ICON_SCALABLE_SVG})
    if(EXISTS ${HB_ICON_SOURCE_DIR}/mainicon-${size}.css)
      set(css ${HB_ICON_SOURCE_DIR}/mainicon-${size}.css)
    endif()
  endif()
  set(${svg_var} ${svg} PARENT_SCOPE)
  set(${css_var} ${css} PARENT_SCOPE)
endfunction()

# hb_add_icon_pngs(<target> <output-dir> <pngs-var>)
# Renders every size to <output-dir>/mainicon-<size>.png and adds <target>, which builds them.
# <pngs-var> receives the PNG paths in the order of HB_ICON_SIZES.
function(hb_add_icon_pngs target output_dir pngs_var)
  set(pngs "")
  foreach(size IN LISTS HB_ICON_SIZES)
    hb_icon_source(${size} svg css)
    set(png ${output_dir}/mainicon-${size}.png)
    if(size IN_LIST HB_ICON_PIXEL_SIZES)
      # A drawing on the pixel grid is rendered at its own size, never scaled: a drawing whose
      # size is wrong then gives an image of the wrong size, which the resource checks catch,
      # instead of a blurred one.
      set(scale "")
    else()
      set(scale --width=${size} --height=${size})
    endif()
    set(style "")
    if(css)
      set(style --stylesheet=${css})
    endif()
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
      COMMAND ${HB_RSVG_CONVERT} ${scale} ${style} --output=${png} ${svg}
      DEPENDS ${svg} ${css}
      COMMENT "Rendering the ${size}-pixel icon"
      VERBATIM)
    list(APPEND pngs ${png})
  endforeach()
  add_custom_target(${target} DEPENDS ${pngs})
  set(${pngs_var} ${pngs} PARENT_SCOPE)
endfunction()

# hb_add_icon_ico(<target> <ico> [<pngs-var>])
# Renders every size (beside <ico>, in a directory named icon) and packs them into <ico>: seven
# 32-bit images, 256 stored as PNG and the rest as uncompressed bitmaps. Adds <target>, which
# builds the ICO, and <target>_pngs, which builds the PNGs; <pngs-var>, if given, receives the
# PNG paths in the order of HB_ICON_SIZES.
function(hb_add_icon_ico target ico)
  if(NOT HB_ICOTOOL)
    message(FATAL_ERROR "icotool is needed to pack the icon "
                        "(Debian package icoutils; scripts/packages.sh installs it).")
  endif()
  get_filename_component(ico_dir ${ico} DIRECTORY)
  hb_add_icon_pngs(${target}_pngs ${ico_dir}/icon pngs)
  set(images "")
  foreach(size png IN ZIP_LISTS HB_ICON_SIZES pngs)
    if(size EQUAL 256)
      list(APPEND images --raw=${png})
    else()
      list(APPEND images ${png})
    endif()
  endforeach()
  # icotool would store an image of few colours with a palette unless told the depth.
  # --alpha-threshold=0 makes the AND mask transparent only where a pixel is wholly
  # transparent; by default it would also hide the half-transparent edge of the shadow from
  # anything that draws with the mask.
  add_custom_command(
    OUTPUT ${ico}
    COMMAND ${HB_ICOTOOL} --create --bit-depth=32 --alpha-threshold=0 --output=${ico} ${images}
    DEPENDS ${pngs}
    COMMENT "Packing the icon group"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${ico})
  # The PNGs' rules belong to both targets; building the PNG target first keeps two
  # parallel makes from writing the same file at once.
  add_dependencies(${target} ${target}_pngs)
  if(ARGC GREATER 2)
    set(${ARGV2} ${pngs} PARENT_SCOPE)
  endif()
endfunction()

# hb_add_icon_previews(<target> <pngs-target> <output-dir> <png>...)
# Adds <target>, built only when asked for, which writes pictures to look at while changing the
# drawings: each image enlarged by a whole factor to about 512 pixels with no smoothing, so that
# every pixel shows as a square (mainicon-<size>-x<factor>.png), and all sizes at their real
# size and enlarged, side by side on a light and on a dark background (sizes-*.png). Needs
# ImageMagick (Debian package imagemagick); without it there is no such target.
function(hb_add_icon_previews target pngs_target output_dir)
  find_program(HB_MAGICK_CONVERT convert)
  find_program(HB_MAGICK_MONTAGE montage)
  if(NOT HB_MAGICK_CONVERT OR NOT HB_MAGICK_MONTAGE)
    message(STATUS "ImageMagick not found: no ${target} target")
    return()
  endif()
  set(enlarged "")
  foreach(png IN LISTS ARGN)
    get_filename_component(name ${png} NAME_WE)
    string(REGEX MATCH "[0-9]+$" size ${name})
    math(EXPR factor "512 / ${size}")
    math(EXPR side "${size} * ${factor}")
    set(out ${output_dir}/${name}-x${factor}.png)
    add_custom_command(
      OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
      COMMAND ${HB_MAGICK_CONVERT} ${png} -filter point -resize ${side}x${side} ${out}
      DEPENDS ${png}
      VERBATIM)
    list(APPEND enlarged ${out})
  endforeach()
  set(sheets "")
  foreach(background light dark)
    if(background STREQUAL "light")
      set(colour "#ffffff")
    else()
      set(colour "#3a3a3a")
    endif()
    foreach(kind actual enlarged)
      if(kind STREQUAL "actual")
        set(images ${ARGN})
      else()
        set(images ${enlarged})
      endif()
      set(sheet ${output_dir}/sizes-${kind}-${background}.png)
      add_custom_command(
        OUTPUT ${sheet}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
        COMMAND ${HB_MAGICK_MONTAGE} ${images} -tile x1 -geometry +8+8 -gravity center
                -background ${colour} ${sheet}
        DEPENDS ${images}
        VERBATIM)
      list(APPEND sheets ${sheet})
    endforeach()
  endforeach()
  add_custom_target(${target} DEPENDS ${enlarged} ${sheets})
  add_dependencies(${target} ${pngs_target})
endfunction()
