// The page as a PNG picture, drawn by libansilove from the page's cells as a
// binary text-mode image (a glyph and an attribute byte per cell, 80
// columns) in its 80 x 25 PC font, 8 pixels a column and 16 a row.
#pragma once

#include <string>

#include "view/page.h"

// Loads the library, the first time only. False with one line when this
// build has no pictures or the library cannot be loaded.
bool LoadPngLibrary(std::string& message);
// The PNG bytes of the page (after LoadPngLibrary); a page without rows gives
// one blank row in its blank attribute. False with one line when the library
// fails.
bool DrawPagePng(const Page& page, bool ice, std::string& png, std::string& message);
