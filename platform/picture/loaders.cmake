# Libraries of the picture and mesh loaders, linked into platform_picture.
# stb is used as Debian builds it (libstb: stb_image, stb_image_write,
# stb_dxt); zlib inflates compressed .X meshes; libpng decodes PNG pictures
# (three times as fast as stb_image's inflate).
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
find_package(ZLIB REQUIRED)
target_link_libraries(platform_picture PRIVATE PkgConfig::STB PkgConfig::PNG ZLIB::ZLIB)
