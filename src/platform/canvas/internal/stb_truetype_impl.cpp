// stb_truetype's code for builds without Debian's libstb (the browser): the font rasteriser's functions.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
