// stb's font rasteriser, compiled from Debian's header with the project's
// flags (no prebuilt libstb is linked).

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
