// One page row in each text form, in-process: colours, trimming (the ANSI
// form's tail painted instead), glyphs and escapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "view/ansi_form.h"
#include "view/html_form.h"
#include "view/page.h"
#include "view/text_form.h"

namespace {

// A row from a display-file line, read by the page rules, and the page's
// blank attribute.
std::array<std::uint8_t, PageRowBytes> RowOf(const std::string& line, std::uint8_t* blank = nullptr) {
  Page page;
  StartPage(page);
  AddPageBytes(page, reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
  EndPageInput(page);
  std::array<std::uint8_t, PageRowBytes> row{};
  const std::uint8_t* cells = PageRow(page, 0);
  std::copy(cells, cells + PageRowBytes, row.begin());
  if (blank) *blank = page.BlankAttribute;
  return row;
}

std::string Ansi(const std::string& line, bool ice = false, bool utf8 = true, bool trueColour = false) {
  AnsiStyle style;
  style.Utf8 = utf8;
  style.Ice = ice;
  style.TrueColour = trueColour;
  std::array<std::uint8_t, PageRowBytes> row = RowOf(line, &style.Blank);
  std::string out;
  AppendAnsiRow(out, row.data(), style);
  return out;
}

std::string Spaces(int count) { return std::string(std::size_t(count), ' '); }

// The light grey on black of a page's default blank cells, in 16 colours.
const std::string Grey = "\x1b[0;37;40m";
const std::string End = "\x1b[0m\n";

std::string Html(const std::string& line, bool ice = false) {
  std::string out;
  AppendHtmlRow(out, RowOf(line).data(), true, ice);
  return out;
}

std::string Text(const std::string& line) {
  std::string out;
  AppendTextRow(out, RowOf(line).data());
  return out;
}

std::string Span(const char* fg, const char* bg, const std::string& text, bool blink = false) {
  return std::string(blink ? "<span class=\"blink\" style=\"color:" : "<span style=\"color:") + fg +
         ";background-color:" + bg + "\">" + text + "</span>";
}

}  // namespace

TEST(RowForms, ColoursInPcOrder) {
  // @01@ is blue: the PC counts blue-green-red, ANSI red-green-blue.
  EXPECT_EQ(Ansi("@01@x"), "\x1b[0;34;40mx" + Grey + Spaces(79) + End);
  EXPECT_EQ(Html("@01@x"), Span("#0000AA", "#000000", "x"));
  EXPECT_EQ(Ansi("@04@x"), "\x1b[0;31;40mx" + Grey + Spaces(79) + End);
  EXPECT_EQ(Html("@46@x"), Span("#AA5500", "#AA0000", "x"));
  EXPECT_EQ(Html("@7E@x"), Span("#FFFF55", "#AAAAAA", "x"));
}

TEST(RowForms, OneSgrOrSpanPerRunOfOneAttribute) {
  EXPECT_EQ(Ansi("@1E@ab@1E@c@0A@d"), "\x1b[0;93;44mabc\x1b[0;92;40md" + Grey + Spaces(76) + End);
  EXPECT_EQ(Html("@1E@ab@1E@c@0A@d"),
            Span("#FFFF55", "#0000AA", "abc") + Span("#55FF55", "#000000", "d"));
}

// The text and web page forms leave out the cells after a row's last shown
// one; the ANSI form sends them as spaces in the page's blank attribute, in
// one sequence with the last run when that has its colours.
TEST(RowForms, TrailingCellsThatShowNothing) {
  struct Case {
    const char* name;
    std::string line;
    std::string ansi, ansiIce, text;
  } cases[] = {
      {"BlanksOnBlack", std::string("x  \0\0  ", 7), Grey + "x" + Spaces(79) + End, Grey + "x" + Spaces(79) + End,
       "x\n"},
      // A coloured background shows, whatever the glyph.
      {"BlanksOnBlue", "x@10@  ", Grey + "x\x1b[0;30;44m  " + Grey + Spaces(77) + End,
       Grey + "x\x1b[0;30;44m  " + Grey + Spaces(77) + End, "x\n"},
      // Bit 7 blinks on black, or with iCE colours is a dark grey background.
      {"BlanksWithBit7", "x@80@  ", Grey + "x" + Spaces(79) + End,
       Grey + "x\x1b[0;30;100m  " + Grey + Spaces(77) + End, "x\n"},
      // Blanks between glyphs stay, in their own colours.
      {"BlanksInside", "a @0F@ b", Grey + "a \x1b[0;97;40m b" + Grey + Spaces(76) + End,
       Grey + "a \x1b[0;97;40m b" + Grey + Spaces(76) + End, "a  b\n"},
      {"OnlyBlanks", "   ", Grey + Spaces(80) + End, Grey + Spaces(80) + End, "\n"},
      // The last shown cell in column 79: one cell of tail still to paint.
      {"LastShownInColumn79", "x" + Spaces(77) + "y", Grey + "x" + Spaces(77) + "y " + End,
       Grey + "x" + Spaces(77) + "y " + End, "x" + Spaces(77) + "y\n"},
      {"LastShownInColumn80", "x" + Spaces(78) + "y", Grey + "x" + Spaces(78) + "y" + End,
       Grey + "x" + Spaces(78) + "y" + End, "x" + Spaces(78) + "y\n"},
      // An "@CLS@" on black with another foreground: its blank attribute.
      {"BlankFromClear", "@0E@@CLS@@07@x", Grey + "x\x1b[0;93;40m" + Spaces(79) + End,
       Grey + "x\x1b[0;93;40m" + Spaces(79) + End, "x\n"},
      // On blue every blank cell shows: the whole row is runs.
      {"ClearOnBlue", "@1F@@CLS@x", "\x1b[0;97;44mx" + Spaces(79) + End, "\x1b[0;97;44mx" + Spaces(79) + End,
       "x\n"},
      // Blanks on black written to the end of a blue page's row stay black:
      // the blank attribute's foreground on black.
      {"BlackTailOnABluePage", "@1F@@CLS@x@07@" + Spaces(79), "\x1b[0;97;44mx\x1b[0;97;40m" + Spaces(79) + End,
       "\x1b[0;97;44mx\x1b[0;97;40m" + Spaces(79) + End, "x\n"},
      // A blinking blank attribute blinks on black; with iCE colours it is a
      // dark grey page.
      {"BlankWithBit7", "@8F@@CLS@x", "\x1b[0;97;40;5mx" + Spaces(79) + End, "\x1b[0;97;100mx" + Spaces(79) + End,
       "x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Ansi(c.line), c.ansi);
    EXPECT_EQ(Ansi(c.line, true), c.ansiIce);
    EXPECT_EQ(Text(c.line), c.text);
  }
  std::string full = std::string("x") + "@10@" + std::string(79, ' ');
  EXPECT_EQ(Html(full), Span("#AAAAAA", "#000000", "x") + Span("#000000", "#0000AA", std::string(79, ' ')));
  EXPECT_EQ(Html("x  "), Span("#AAAAAA", "#000000", "x"));
  EXPECT_EQ(Html("x@80@ "), Span("#AAAAAA", "#000000", "x"));
  EXPECT_EQ(Html("x@80@ ", true), Span("#AAAAAA", "#000000", "x") + Span("#000000", "#555555", " "));
}

// 24-bit colours: the web page's palette, blink as SGR 5, iCE colours'
// bright backgrounds from the same palette.
TEST(RowForms, TrueColours) {
  auto sgr = [](const char* fg, const char* bg, bool blink = false) {
    return std::string("\x1b[0;38;2;") + fg + ";48;2;" + bg + (blink ? ";5m" : "m");
  };
  const std::string tail = sgr("170;170;170", "0;0;0") + Spaces(79) + End;
  struct Case {
    const char* line;
    bool ice;
    std::string ansi;
  } cases[] = {
      {"@06@x", false, sgr("170;85;0", "0;0;0") + "x" + tail},
      {"@7F@x", false, sgr("255;255;255", "170;170;170") + "x" + tail},
      {"@19@x", false, sgr("85;85;255", "0;0;170") + "x" + tail},
      {"@8E@x", false, sgr("255;255;85", "0;0;0", true) + "x" + tail},
      {"@8E@x", true, sgr("255;255;85", "85;85;85") + "x" + tail},
      {"@F1@x", true, sgr("0;0;170", "255;255;255") + "x" + tail},
      {"x", false, sgr("170;170;170", "0;0;0") + "x" + Spaces(79) + End},
      {"   ", false, sgr("170;170;170", "0;0;0") + Spaces(80) + End},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + (c.ice ? " with iCE colours" : ""));
    EXPECT_EQ(Ansi(c.line, c.ice, true, true), c.ansi);
  }
  // Glyphs as in 16 colours: ASCII stand-ins off UTF-8.
  EXPECT_EQ(Ansi("@1F@\xC9", false, false, true), sgr("255;255;255", "0;0;170") + "+" + tail);
}

TEST(RowForms, ControlBytesAreGlyphsNeverControls) {
  // TAB, ESC, BEL, CR's own glyph never reach the output as controls.
  std::string line = std::string("\t\x1b\x07\x08\x0C");
  std::string glyphs = "\u25CB\u2190\u2022\u25D8\u2640";
  EXPECT_EQ(Ansi(line), Grey + glyphs + Spaces(75) + End);
  EXPECT_EQ(Text(line), glyphs + "\n");
  EXPECT_EQ(Html(line), Span("#AAAAAA", "#000000", glyphs));
  EXPECT_EQ(Ansi(line, false, false), Grey + "o<***" + Spaces(75) + End);
}

TEST(RowForms, AsciiStandInsOffUtf8) {
  EXPECT_EQ(Ansi("@1F@\xC9\xCD\xBB \x82", false, false), "\x1b[0;97;44m+-+ e" + Grey + Spaces(75) + End);
  // The text form is UTF-8 whatever the locale.
  EXPECT_EQ(Text("\xC9\xCD\xBB"), "\u2554\u2550\u2557\n");
}

TEST(RowForms, HtmlEscapesAndBlinks) {
  EXPECT_EQ(Html("a&b<c>d\"e"), Span("#AAAAAA", "#000000", "a&amp;b&lt;c&gt;d\"e"));
  EXPECT_EQ(Html("@8E@x"), Span("#FFFF55", "#000000", "x", true));
  EXPECT_EQ(Html("@8E@x", true), Span("#FFFF55", "#555555", "x"));
  EXPECT_EQ(Html("@F1@x", true), Span("#0000AA", "#FFFFFF", "x"));
  // Every row after the first starts with the line end that separates it.
  std::string out;
  AppendHtmlRow(out, RowOf("x").data(), false, false);
  EXPECT_EQ(out, "\n" + Span("#AAAAAA", "#000000", "x"));
}

TEST(RowForms, HtmlTitle) {
  EXPECT_EQ(HtmlTitle("/srv/bbs/NEWUSERS.BBS"), "NEWUSERS.BBS");
  EXPECT_EQ(HtmlTitle("NEWUSERS.BBS"), "NEWUSERS.BBS");
  EXPECT_EQ(HtmlTitle("-"), "standard input");
  EXPECT_EQ(HtmlTitle("dir/caf\xC3\xA9.bbs"), "caf\xC3\xA9.bbs");  // UTF-8 stays
  EXPECT_EQ(HtmlTitle("dir/CAF\x90.BBS"), "CAF\xC3\x89.BBS");     // else CP437
  std::string page;
  AppendHtmlStart(page, "Tom & <Jerry>");
  EXPECT_NE(page.find("<title>Tom &amp; &lt;Jerry&gt;</title>"), std::string::npos) << page;
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  // The line end a browser drops after <pre> is one of its own.
  EXPECT_EQ(page.substr(page.size() - 6), "<pre>\n");
}
