# Debian packages the build and the tests need, and a function that installs the missing ones.

HB_BUILD_PACKAGES=(cmake ninja-build make g++ g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64
  librsvg2-bin icoutils ccache)
# The test desktop (tests/e2e/desktop.py) that the suites, run.sh and the benchmark start
# programs on: X server, window manager, XSETTINGS daemon (the screen's resolution), input,
# fonts, and the Python modules that read X (python3-xlib) and the screen (python3-pil).
HB_DESKTOP_PACKAGES=(xvfb openbox xsettingsd wmctrl xdotool fonts-dejavu-core python3 python3-xlib python3-pil)
HB_WINE_PACKAGES=(wine64 fonts-wine "${HB_DESKTOP_PACKAGES[@]}")
# The Linux program: GTK 3 and the resource compiler its build uses; X and its DAMAGE and
# XTEST extensions for the benchmark's launcher, which the same build makes.
HB_GTK_BUILD_PACKAGES=(libgtk-3-dev pkg-config libglib2.0-dev-bin libx11-dev libwayland-dev libxdamage-dev
  libxtst-dev)
# Its tests read it through the accessibility tree too: a private D-Bus session with the
# accessibility bus, and the Python modules that read the tree; on that bus the settings
# portal with its GTK implementation, which hands programs the desktop's light or dark
# preference, and gdbus (libglib2.0-bin), which asks it.
HB_PORTAL_PACKAGES=(dbus-daemon xdg-desktop-portal xdg-desktop-portal-gtk libglib2.0-bin)
HB_GTK_DESKTOP_PACKAGES=("${HB_DESKTOP_PACKAGES[@]}" "${HB_PORTAL_PACKAGES[@]}" at-spi2-core python3-gi
  gir1.2-atspi-2.0 python3-pyatspi)
HB_GTK_PACKAGES=("${HB_GTK_BUILD_PACKAGES[@]}" "${HB_GTK_DESKTOP_PACKAGES[@]}")
# The test desktop's Wayland session: the weston compositor (and weston-debug, which reads
# its windows), and the GSettings schema whose text-scaling-factor sets GTK's resolution.
HB_WAYLAND_PACKAGES=(weston gsettings-desktop-schemas)
# What checks the Debian package: the ecosystem's own validators, hardening-check (devscripts)
# and the ELF reader that reads what the program needs of the C library.
HB_DEB_CHECK_PACKAGES=(dpkg-dev lintian desktop-file-utils appstream file devscripts python3-pyelftools)
# The Windows installer: wixl builds it from the WiX source, msibuild (msitools) writes its
# summary, faketime holds the clock at the commit's time while they run; its tests read it
# (python3-olefile) and the shortcut it installs (python3-liblnk).
HB_MSI_PACKAGES=(wixl msitools faketime)
HB_MSI_CHECK_PACKAGES=(python3-olefile python3-liblnk)
# The static analysers that scripts/analyse.sh runs: clang-tidy (14, with run-clang-tidy) and
# cppcheck (2.10).
HB_ANALYSIS_PACKAGES=(clang-tidy cppcheck)
# ImageMagick draws the icon's previews (the icon_previews target), for a person to look at.
HB_TEST_PACKAGES=("${HB_BUILD_PACKAGES[@]}" "${HB_WINE_PACKAGES[@]}" "${HB_DEB_CHECK_PACKAGES[@]}"
  "${HB_MSI_PACKAGES[@]}" "${HB_MSI_CHECK_PACKAGES[@]}"
  "${HB_GTK_PACKAGES[@]}" "${HB_WAYLAND_PACKAGES[@]}" "${HB_ANALYSIS_PACKAGES[@]}" googletest libgtest-dev libbenchmark-dev clang libclang-rt-14-dev python3-pefile locales
  imagemagick)
HB_RUN_PACKAGES=("${HB_BUILD_PACKAGES[@]}" "${HB_WINE_PACKAGES[@]}")
HB_LINUX_RUN_PACKAGES=("${HB_BUILD_PACKAGES[@]}" "${HB_GTK_PACKAGES[@]}")
# bench/run_bench.sh: the native description benchmark and the PE reader for the Windows
# half; the GTK build, its reference and launcher, the ELF reader and the desktop for the
# Linux half.
HB_WINDOWS_BENCH_PACKAGES=("${HB_RUN_PACKAGES[@]}" libbenchmark-dev python3-pefile)
HB_LINUX_BENCH_PACKAGES=("${HB_BUILD_PACKAGES[@]}" "${HB_GTK_BUILD_PACKAGES[@]}" "${HB_DESKTOP_PACKAGES[@]}"
  "${HB_PORTAL_PACKAGES[@]}" binutils python3-pyelftools)

hb_install_packages() {
  local missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing Debian packages: ${missing[*]} (run as root to install them)" >&2
    return 1
  fi
  echo "installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
