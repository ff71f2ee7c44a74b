# Debian packages the build and the tests need, and a function that installs the missing ones.

HB_BUILD_PACKAGES=(cmake make g++ g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64
  librsvg2-bin icoutils)
HB_WINE_PACKAGES=(wine64 xvfb xdotool x11-utils imagemagick fonts-wine fonts-dejavu-core python3)
# The Linux program: GTK 3 and the resource compiler its build uses; X and its DAMAGE
# extension for the benchmark's launcher, which the same build makes.
HB_GTK_BUILD_PACKAGES=(libgtk-3-dev pkg-config libglib2.0-dev-bin libx11-dev libxdamage-dev)
# A private desktop to show it on and to test it on: X server, window manager, XSETTINGS
# daemon (the screen's resolution), input and screenshots, a private D-Bus session with
# the accessibility bus, and the Python modules that read X and the accessibility tree.
HB_GTK_DESKTOP_PACKAGES=(xvfb openbox xsettingsd wmctrl xdotool imagemagick fonts-dejavu-core
  dbus-daemon at-spi2-core python3 python3-gi gir1.2-atspi-2.0 python3-pyatspi python3-xlib)
HB_GTK_PACKAGES=("${HB_GTK_BUILD_PACKAGES[@]}" "${HB_GTK_DESKTOP_PACKAGES[@]}")
# What checks the Debian package: the ecosystem's own validators.
HB_DEB_CHECK_PACKAGES=(dpkg-dev lintian desktop-file-utils appstream file)
HB_TEST_PACKAGES=("${HB_BUILD_PACKAGES[@]}" "${HB_WINE_PACKAGES[@]}" "${HB_DEB_CHECK_PACKAGES[@]}"
  "${HB_GTK_PACKAGES[@]}" googletest libgtest-dev libbenchmark-dev clang libclang-rt-14-dev python3-pefile locales)
HB_RUN_PACKAGES=("${HB_BUILD_PACKAGES[@]}" "${HB_WINE_PACKAGES[@]}")
HB_LINUX_RUN_PACKAGES=("${HB_BUILD_PACKAGES[@]}" "${HB_GTK_PACKAGES[@]}")
# bench/run_bench.sh's Linux half: the GTK build, its reference and launcher, and the desktop
# they run on.
HB_LINUX_BENCH_PACKAGES=(cmake make g++ pkg-config libgtk-3-dev libx11-dev libxdamage-dev imagemagick
  binutils xvfb openbox xsettingsd x11-utils python3)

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
