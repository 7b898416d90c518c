// RunAsProgram: a body run through RunProgram, a probe first in its exit chain.
#include "tests/support/program_run.h"

#include "platform/base/runtime.h"
#include "platform/program/program.h"

namespace {

// RunProgram takes a plain function: the body and the probe wait here.
std::function<void()> Body;
std::function<void()> Probe;
ExitProcedure ProbeDisplaced = nullptr;

void RunProbe() {
  Runtime.ExitHandler = ProbeDisplaced;
  if (Probe) Probe();
}

}  // namespace

int RunAsProgram(const std::function<void()>& body, const std::function<void()>& probe) {
  Body = body;
  Probe = probe;
  ProbeDisplaced = Runtime.ExitHandler;
  Runtime.ExitHandler = RunProbe;
  int code = RunProgram([] { Body(); });
  Body = nullptr;
  Probe = nullptr;
  return code;
}
