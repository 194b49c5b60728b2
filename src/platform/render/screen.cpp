/*
 * Holds the screen size and DPI as process-wide values; setters ignore zero or negative input, so
 * the last good value stays.
 */
#include "platform/render/screen.h"

namespace zen {
namespace {
int g_width = 540;
int g_height = 960;
float g_dpi = 96.f;
}  // namespace

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
float Screen::dpi() { return g_dpi; }
void Screen::SetSize(int width, int height) {
  if (width > 0) g_width = width;
  if (height > 0) g_height = height;
}
void Screen::SetDpi(float dpi) {
  if (dpi > 0) g_dpi = dpi;
}

}  // namespace zen
