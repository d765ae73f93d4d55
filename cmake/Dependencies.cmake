find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
include(GoogleTest)
if(ORVANTA_BENCH)
  find_package(benchmark REQUIRED)
endif()

pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0 gio-2.0)
# The X desktop: monitors as RandR reports them, display changes and the stacking of our window.
pkg_check_modules(XRANDR REQUIRED IMPORTED_TARGET x11 xrandr)
