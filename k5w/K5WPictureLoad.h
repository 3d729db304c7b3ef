// The TIM2, BMP and TGA readers of the picture loader (K5WPicture__Load chooses among them and GIM).
// Each clears the picture, reads the file within size bytes and returns 1, or 0 for a file it
// refuses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "k5w/K5WPicture.h"

int K5WPicture__ReadTim2(K5WPicture* picture, const uint8_t* data, size_t size, int index);
int K5WPicture__ReadBmp(K5WPicture* picture, const uint8_t* data, size_t size);
int K5WPicture__ReadTga(K5WPicture* picture, const uint8_t* data, size_t size);
