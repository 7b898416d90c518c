// The page through one of the forms to the output.
#include "view/render.h"

#include "view/ansi_form.h"
#include "view/html_form.h"
#include "view/png_form.h"
#include "view/text_form.h"

namespace {

constexpr std::size_t ChunkSize = 64 * 1024;

}  // namespace

bool WritePage(const Page& page, const ViewOptions& options, bool utf8, Output& output,
               std::string& message) {
  if (options.Form == ViewForm::Png) {
    std::string png;
    if (!DrawPagePng(page, options.Ice, png, message)) return false;
    return WriteOutput(output, png);
  }
  std::string chunk;
  if (options.Form == ViewForm::Html) AppendHtmlStart(chunk, HtmlTitle(options.InputPath));
  for (std::size_t row = 0; row < page.Rows; ++row) {
    const std::uint8_t* cells = PageRow(page, row);
    switch (options.Form) {
      case ViewForm::Ansi:
        AppendAnsiRow(chunk, cells, utf8, options.Ice);
        break;
      case ViewForm::Text:
        AppendTextRow(chunk, cells);
        break;
      case ViewForm::Html:
        AppendHtmlRow(chunk, cells, row == 0, options.Ice);
        break;
      case ViewForm::Png:
        break;
    }
    if (chunk.size() >= ChunkSize) {
      if (!WriteOutput(output, chunk)) return false;
      chunk.clear();
    }
  }
  if (options.Form == ViewForm::Html) AppendHtmlEnd(chunk);
  return WriteOutput(output, chunk);
}
