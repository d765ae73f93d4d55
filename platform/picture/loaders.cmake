# Libraries of the picture and mesh loaders, linked into platform_picture.
# The decoders that are fuzzed continuously upstream are linked as Debian
# builds them: libpng for PNG (decoded straight into the image's rows),
# libjpeg-turbo for JPEG (its libjpeg interface, which also reads CMYK),
# giflib for GIF and zlib for compressed .X meshes. stb is not linked as
# Debian's libstb: StbLibrary.c compiles what we use of it from Debian's
# headers, so every build (sanitizers and fuzzers among them) instruments it.
pkg_check_modules(STB REQUIRED stb)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(GIF REQUIRED IMPORTED_TARGET libgif)
find_package(ZLIB REQUIRED)
target_include_directories(platform_picture SYSTEM PUBLIC ${STB_INCLUDE_DIRS})
target_link_libraries(platform_picture PRIVATE PkgConfig::PNG PkgConfig::JPEG PkgConfig::GIF ZLIB::ZLIB)
