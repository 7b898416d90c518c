// The emulated display adapter: all of the PC's video state in one record.
// The BIOS video service, the console and the terminal view read and write
// only this state. Whoever changes it tells the adapter (AdapterChanged), and
// the adapter tells the one watcher that registered a change hook; it knows
// nothing of what the watcher does with the news.
#pragma once

#include <cstdint>

enum class AdapterKind : std::uint8_t { Mda, Cga, Ega, Vga };

// All zero until a program's start puts it in its power-on state
// (ResetAdapter, through the terminal view's start or a layer's reset): the
// 64 KiB of video memory are then no initialised data of the program's file
// to be read in, but zero pages, set once at start.
struct VideoAdapter {
  AdapterKind Kind{};
  bool ColourDisplay = false;
  std::uint8_t Mode = 0;
  std::uint8_t Columns = 0;
  std::uint8_t Rows = 0;
  // The size that modes 2, 3 and 7 take when set (the terminal's size).
  std::uint8_t ModeColumns = 0;
  std::uint8_t ModeRows = 0;
  std::uint8_t ActivePage = 0;
  std::uint8_t CursorColumn[8] = {};  // 0-based, per page
  std::uint8_t CursorRow[8] = {};
  std::uint16_t CursorType = 0;  // start line (bit 5: cursor off) << 8 | end line
  // Video memory for segments 0xB000 to 0xBFFF: byte (segment - 0xB000) * 16 + offset,
  // reached through VideoBytes and the functions below, never directly: a
  // fill reaches each 4 KiB page only when the page is first reached after
  // it, so that a program's start touches the one page its screen shows.
  std::uint8_t Memory[0x10000] = {};
  std::uint8_t FillCharacter = 0, FillAttribute = 0;  // of the last fill
  std::uint16_t FilledPages = 0;  // bit n: page n holds what the last fill left, or later writes
  // Not video state: who is told of changes, and how many batches are open.
  void (*ChangeHook)() = nullptr;
  int OpenBatches = 0;
};

extern VideoAdapter Adapter;

// Puts the adapter in its power-on state: the given kind, display, mode and
// size, page 0 active, every cell of every page blank (0x20 in 0x07), every
// cursor at the top-left cell, cursor type 0x0607. Tests call it before
// start-up. The change hook and open batches stay as they are.
// The 80-column modes take the given size, or 80 x 25 when it is 40 columns wide.
void ResetAdapter(AdapterKind kind = AdapterKind::Vga, bool colourDisplay = true,
                  std::uint8_t mode = 3, std::uint8_t columns = 80, std::uint8_t rows = 25);
// The adapter of a program's start: ResetAdapter's defaults, no change hook,
// no batch open.
void ResetAdapterState();

// The segment of a page's cells for the current mode and size: pages of
// 0x80 paragraphs at 40 columns, else 0x100 (a screen larger than 80 x 25
// rounds its page up to whole such units), from 0xB800, or 0xB000 in mode 7.
// The window manager's VideoSegment uses fixed page sizes instead, so the two
// differ for pages above 0 on a screen larger than 80 x 25; the program uses
// page 0 only, where they agree.
std::uint16_t PageSegment(std::uint8_t page);
// The index in Adapter.Memory of a cell's character (its attribute follows);
// column and row are 0-based.
std::uint32_t CellAddress(std::uint8_t page, std::uint8_t column, std::uint8_t row);
// The cell's two bytes, or null when the cell lies outside the screen or the memory.
std::uint8_t* CellPointer(std::uint8_t page, std::uint8_t column, std::uint8_t row);
// The cells of a row from column `first` to `last`, side by side in video
// memory; null when any of them lies outside the screen or the memory.
std::uint8_t* RowCells(std::uint8_t page, std::uint8_t row, std::uint8_t first, std::uint8_t last);
// Puts one character and attribute in the cells of a row from column
// `first` to `last`: all at once where they lie whole in video memory, else
// each one that lies there.
void FillRow(std::uint8_t page, std::uint8_t row, std::uint8_t first, std::uint8_t last,
             std::uint8_t character, std::uint8_t attribute);
// Fills all of video memory with one character and attribute.
void FillVideoMemory(std::uint8_t character, std::uint8_t attribute);
// Video memory's bytes from `index` (of Memory), `length` of them, made
// current; null past the memory's end.
std::uint8_t* VideoBytes(std::uint32_t index, std::uint32_t length);

// Direct access to video memory by real-mode segment and offset.
std::uint8_t ReadVideoByte(std::uint16_t segment, std::uint16_t offset);
void WriteVideoByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);
std::uint16_t ReadVideoWord(std::uint16_t segment, std::uint16_t offset);  // character | attribute << 8
void WriteVideoWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t cell);

// Registers the one watcher of changes (null: nobody is told).
void SetAdapterChangeHook(void (*hook)());
// Tells the watcher that cells, a cursor or the mode changed; inside a batch
// the news waits for the end of the outermost batch.
void AdapterChanged();

// A scope whose changes are told once, at its end (a text written as a whole
// is drawn once).
struct AdapterBatch {
  AdapterBatch();
  ~AdapterBatch();
  AdapterBatch(const AdapterBatch&) = delete;
  AdapterBatch& operator=(const AdapterBatch&) = delete;
};
