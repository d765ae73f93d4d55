// stb's picture writer and DXT encoder, compiled from Debian's headers here
// with the project's flags, so the sanitizer builds instrument them as they
// do our own code. No picture is read through stb: every format has a
// reader of its own (stb's HDR reader spins forever on a row cut short).

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>
