// Draws a small known screen through the console and the BIOS, for tests that
// watch it in a terminal or read its dump.
//   screen_probe show            draw and end with 0
//   screen_probe wait PIDFILE    draw, write the pid to PIDFILE, then pause
//                                for up to ten seconds (a signal cuts it short)
//   screen_probe stdout          draw, then write file bytes to standard output
//   screen_probe runerror        draw, then end by run-time error 2
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/runtime.h"
#include "platform/dos/standard_output.h"
#include "platform/host/terminal_view.h"
#include "platform/io/console.h"
#include "platform/io/pause.h"
#include "platform/pc/bios_video.h"
#include "platform/program/program.h"

static std::string Action;
static std::string PidFile;

static void Draw() {
  ConsoleStartup();
  SetTextAttribute(0x1E);  // yellow on blue
  MoveCursor(1, 1);
  ConsoleWrite("Hello");
  SetTextAttribute(0x4F);  // white on red
  MoveCursor(10, 3);
  ConsoleWrite("\xC9\xCD\xBB");  // a double-lined top edge
  SetTextAttribute(0x07);
  MoveCursor(3, 5);
  ConsoleWrite("grey \x01 end");
  // The bottom-right cell, blinking light green on black, through the BIOS
  // (the console would scroll the screen after it).
  MoveCursor(80, 25);
  Registers r{};
  r.AH = 0x09;
  r.AL = 'Z';
  r.BL = 0x8A;
  r.CX = 1;
  VideoInterrupt(r);
  MoveCursor(1, 20);
}

static void Body() {
  Draw();
  if (Action == "wait") {
    Registers r{};
    r.AH = 0x01;
    r.CX = 0x2607;  // cursor off while waiting
    VideoInterrupt(r);
    if (FILE* f = std::fopen(PidFile.c_str(), "w")) {
      std::fprintf(f, "%d\n", int(getpid()));
      std::fclose(f);
    }
    for (int i = 0; i < 100; ++i) Pause(100);
  } else if (Action == "stdout") {
    const char bytes[] = "file bytes\r\n\xC9\r\n";
    (void)WriteStandardOutput(bytes, sizeof bytes - 1);
  } else if (Action == "runerror") {
    RunError(2);
  }
}

int main(int argc, char** argv) {
  Action = argc > 1 ? argv[1] : "show";
  PidFile = argc > 2 ? argv[2] : "";
  StartTerminalView();
  return RunProgram(Body);
}
