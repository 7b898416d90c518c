// The page as a standalone web page: one <pre> of coloured runs in the PC's
// 16 colours, its cell size fixed by its own style sheet (a monospace font
// at a set size and line height), on a black background.
#pragma once

#include <cstdint>
#include <string>

// The page's title for a file name: its base name, "standard input" for "-".
std::string HtmlTitle(const std::string& path);
// The head, the style sheet and the opening <pre>.
void AppendHtmlStart(std::string& out, const std::string& title);
// One row's cells up to its last one that shows something, a <span> for each
// run of one attribute; every row but the first starts with LF.
void AppendHtmlRow(std::string& out, const std::uint8_t* cells, bool first, bool ice);
// The closing </pre> and the end of the page.
void AppendHtmlEnd(std::string& out);
