// Writing the page in the form the command line chose, row by row, so that
// the output streams out in blocks however long the page is.
#pragma once

#include <string>

#include "view/options.h"
#include "view/output_file.h"
#include "view/page.h"

// False when a write failed (the output holds the reason) or the picture
// could not be drawn (message says why).
bool WritePage(const Page& page, const ViewOptions& options, bool utf8, Output& output,
               std::string& message);
