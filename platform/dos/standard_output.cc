// The standard-output device, on a terminal or off it.
#include "platform/dos/standard_output.h"

#include <cstdint>

#include "platform/base/error_codes.h"
#include "platform/base/signal_notes.h"
#include "platform/dos/dos_files.h"
#include "platform/host/terminal_view.h"
#include "platform/pc/bios_video.h"
#include "platform/pc/video_adapter.h"

StandardDevices StandardDevice;

namespace {

void Teletype(std::uint8_t byte) {
  Registers r{};
  r.AH = 0x0E;
  r.AL = byte;
  VideoInterrupt(r);
}

// Teletype output, with tabs to the next multiple of eight columns as the
// console device expands them; drawn once, at the end.
void ShowOnTerminal(const std::uint8_t* bytes, std::size_t count) {
  AdapterBatch batch;
  for (std::size_t i = 0; i < count; ++i) {
    if (bytes[i] != '\t') {
      Teletype(bytes[i]);
      continue;
    }
    do {
      Teletype(' ');
    } while (Adapter.CursorColumn[Adapter.ActivePage & 7] % 8 != 0);
  }
}

}  // namespace

int StandardOutputDescriptor() { return Terminal.Kind == ViewKind::Dump ? Terminal.Fd : 1; }

Failure WriteStandardOutput(const void* bytes, std::size_t count, bool checked) {
  if (checked) CheckTermination();
  if (Terminal.Kind == ViewKind::Terminal) {
    ShowOnTerminal(static_cast<const std::uint8_t*>(bytes), count);
    return {};
  }
  if (count == 0) return {};
  if (Terminal.Kind == ViewKind::Dump) Terminal.StandardOutputCarriedFile = true;
  int fd = StandardOutputDescriptor();
  return DosWriteUnchecked(fd, bytes, count);
}

void ResetStandardDevice() { StandardDevice = StandardDevices{}; }

void NoteOutputClosedAtStart() { StandardDevice.OutputClosedAtStart = true; }
