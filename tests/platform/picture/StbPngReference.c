// stb_image's PNG reader, kept inside the test program as the reference the
// PNG tests compare libpng's pixels with (the player's own stb reads HDR
// only). Its functions stay local to this file.

#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include "tests/platform/picture/StbPngReference.h"

unsigned char* ReferencePngRgba(const unsigned char* png, int size, int* width, int* height, int* channels) {
    return stbi_load_from_memory(png, size, width, height, channels, 4);
}

void ReferencePngFree(unsigned char* pixels) { stbi_image_free(pixels); }
