// The application's icon built into the program: the images of
// packaging/icons/, one a size, that are also installed into the icon theme.
#pragma once

#include <cstddef>

struct TBuiltInImage {
    const unsigned char* Bytes; // a PNG file
    std::size_t Size;
};

extern const TBuiltInImage BuiltInIcon[];
extern const std::size_t BuiltInIconCount;
