// stb's picture reader, picture writer and DXT encoder, compiled from
// Debian's headers here, with the project's flags: the sanitizer and fuzzing
// builds instrument them as they do our own code (a prebuilt library would
// hide the faults of its decoders from both). The reader keeps only the
// formats that no other decoder of ours reads, and PNG: the PNG tests
// compare libpng's pixels with stb's (a PNG never reaches stb here, its
// signature sends it to libpng).

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_TGA
#define STBI_ONLY_HDR
#define STBI_ONLY_PNM
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>
