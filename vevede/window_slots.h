// The heap blocks behind the window table, shared by the operations and the
// start-up and exit of the window manager.
#pragma once

#include <cstdint>

#include "vevede/vevede.h"

// A slot from the heap holding a copy of def, closed and without a save buffer.
WindowSlot* NewSlot(const WindowDef& def);
// A save buffer from the heap for the slot's whole rectangle.
void NewSaveBuffer(WindowSlot& slot);
// Gives back a slot's save buffer, if it has one.
void ReleaseSaveBuffer(WindowSlot& slot);
// Gives back window n's slot and its save buffer; the entry becomes none.
void ReleaseSlot(std::uint8_t n);
