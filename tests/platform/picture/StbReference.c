// stb_image's PNG and HDR readers, kept inside the test program as the
// references the PNG and HDR tests compare our decoders' pixels with (the
// player reads no picture through stb). Its functions stay local to this
// file.

#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_HDR
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include "tests/platform/picture/StbReference.h"

unsigned char* ReferencePngRgba(const unsigned char* png, int size, int* width, int* height, int* channels) {
    return stbi_load_from_memory(png, size, width, height, channels, 4);
}

unsigned char* ReferenceHdrRgba(const unsigned char* hdr, int size, int* width, int* height) {
    int channels = 0;
    return stbi_load_from_memory(hdr, size, width, height, &channels, 4);
}

void ReferenceFree(unsigned char* pixels) { stbi_image_free(pixels); }
