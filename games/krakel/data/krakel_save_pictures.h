// The save dialog's pictures as a C++ source (krakelSaveIcon, krakelSaveMovie,
// krakelSaveBackground with their sizes); 0 on success. The font must be open.
#pragma once

int WriteKrakelSavePictures(const char* output);
