#pragma once
// The PNG reference decoder of the picture tests (StbPngReference.c): RGBA
// bytes of the picture, its size and the channel count the file stores;
// null for a file it cannot read. Free the pixels with ReferencePngFree.

#ifdef __cplusplus
extern "C" {
#endif

unsigned char* ReferencePngRgba(const unsigned char* png, int size, int* width, int* height, int* channels);
void ReferencePngFree(unsigned char* pixels);

#ifdef __cplusplus
}
#endif
