#pragma once
// The fonts of the offscreen platform (a --screenshot without a display). On Linux it asks
// fontconfig; on Windows it reads the font files of one folder, which a program without Qt's own
// install has not, so it is pointed at the system's fonts folder. A folder given by
// QT_QPA_FONTDIR stands.
namespace vk {

// Before the application is made. Does nothing but on Windows.
void pointOffscreenFontsAtTheSystemFonts();

} // namespace vk
