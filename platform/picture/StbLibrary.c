// stb's picture reader, picture writer and DXT encoder, compiled from
// Debian's headers here, with the project's flags: the sanitizer and fuzzing
// builds instrument them as they do our own code (a prebuilt library would
// hide the faults of its decoders from both). The reader keeps only HDR,
// which no reader of ours reads; every other format has its own decoder.

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_HDR
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>
