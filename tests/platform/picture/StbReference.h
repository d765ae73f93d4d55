#pragma once
// The PNG and HDR reference decoders of the picture tests (StbReference.c):
// RGBA bytes of the picture, its size and (PNG) the channel count the file
// stores; null for a file it cannot read. Free the pixels with
// ReferenceFree.

#ifdef __cplusplus
extern "C" {
#endif

unsigned char* ReferencePngRgba(const unsigned char* png, int size, int* width, int* height, int* channels);
unsigned char* ReferenceHdrRgba(const unsigned char* hdr, int size, int* width, int* height);
void ReferenceFree(unsigned char* pixels);

#ifdef __cplusplus
}
#endif
