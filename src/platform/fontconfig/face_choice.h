#pragma once

#include <fontconfig/fontconfig.h>

#include <string>

namespace drellow {

// What both Linux programs ask fontconfig for when the rain wants a face: the face named in the
// store's code page (at most the 31 characters GDI takes), for the katakana's fallback face any
// face that has them all, the pixel height, weight and upright slant.
// The caller substitutes and matches it (Xft with the display's defaults, FreeType's user with
// fontconfig's) and owns it.
FcPattern* FacePattern(const std::string& face, int pixelHeight, bool bold);

// Bilevel glyphs, whatever the desktop's font settings say: every lit pixel is the text's colour,
// as the saver's non-antialiased text on Windows.
void MakeBilevel(FcPattern* match);

// A face's name from the store's code page into UTF-8, cut where GDI cuts it.
std::string FaceNameUtf8(const std::string& face);

}  // namespace drellow
