// The page through one of the forms to the output.
#include "view/render.h"

#include "view/ansi_form.h"
#include "view/html_form.h"
#include "view/png_form.h"
#include "view/text_form.h"

// Draws a picture whole and writes it once; the other forms append to one string, written and
// cleared after each row, so memory stays small. The first failed write returns false at once,
// leaving the output cut short there.
bool WritePage(const Page& page, const ViewOptions& options, bool utf8, Output& output,
               std::string& message) {
  if (options.Form == ViewForm::Png) {
    std::string png;
    if (!DrawPagePng(page, options.Ice, png, message)) return false;
    return WriteOutput(output, png);
  }
  // One row at a time: the output gathers them into its own large blocks.
  std::string text;
  AnsiStyle ansi;
  ansi.Utf8 = utf8;
  ansi.Ice = options.Ice;
  ansi.TrueColour = options.TrueColour;
  ansi.Blank = page.BlankAttribute;
  // This start is not written yet: it leaves with row 0, or together with the end when the page
  // has no rows.
  if (options.Form == ViewForm::Html) AppendHtmlStart(text, HtmlTitle(options.InputPath));
  for (std::size_t row = 0; row < page.Rows; ++row) {
    const std::uint8_t* cells = PageRow(page, row);
    switch (options.Form) {
      case ViewForm::Ansi:
        AppendAnsiRow(text, cells, ansi);
        break;
      case ViewForm::Text:
        AppendTextRow(text, cells);
        break;
      case ViewForm::Html:
        AppendHtmlRow(text, cells, row == 0, options.Ice);
        break;
      // Png returned above, so it never gets here.
      case ViewForm::Png:
        break;
    }
    if (!WriteOutput(output, text)) return false;
    text.clear();
  }
  if (options.Form == ViewForm::Html) AppendHtmlEnd(text);
  return WriteOutput(output, text);
}
