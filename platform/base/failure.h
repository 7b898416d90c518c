// A failure as the operation that met it knows it: the code the program
// ends with, the system's errno, and the reason in the program's own words
// where the system has none. The one record that carries a failure from
// where it happens, through the run-time's end, to the line that tells it
// (which only the programs' own diagnosis composes).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/base/file_identity.h"

// What a refusal is about, where the line that tells it is more than the
// file the run works on and the words.
enum class FailureKind : std::uint8_t {
  Plain,               // the file the run works on, and the words
  Refused,             // a rule refused Subject (a path as a walk showed it) for Reason
  OwnInput,            // Subject is one of the files the run reads, never written over
  UntrustedDirectory,  // Subject, a directory that another account can write (Ownership)
  AnotherRun,          // another run holds the lock of the list in the directory Subject
  AnotherReplacing,    // the list in the directory Subject was replaced under each lock taken
};

struct Failure {
  int Code = 0;        // a DOS or run-time error code (error_codes.h); 0: nothing failed
  int Error = 0;       // the system's errno, 0 where the refusal is the program's own
  std::string Reason;  // the program's words, where the system's (Error) would not say it
  FailureKind Kind = FailureKind::Plain;
  std::string Subject;      // the path a refusal is about, as the walk showed it
  FileOwnership Ownership;  // the owner and mode of Subject, where the refusal tells them
  // For a walk that stopped on the way at a part of the path it was given
  // (not of a link's text): that part's number, from 0, so that a message
  // can name it as the path was written; -1 otherwise.
  int Part = -1;

  explicit operator bool() const { return Code != 0; }
};

// A failure of the code alone.
inline Failure CodeFailure(int code) { return {code, 0, {}, FailureKind::Plain, {}, {}, -1}; }

// A failure of the system's: the code and errno `error`.
inline Failure SystemFailure(int code, int error) {
  return {code, error, {}, FailureKind::Plain, {}, {}, -1};
}

// A failure whose line tells more than the file and the words: what it is
// (`kind`), about `subject`.
inline Failure KindFailure(int code, FailureKind kind, std::string subject = {}) {
  return {code, 0, {}, kind, std::move(subject), {}, -1};
}

// A refusal of the program's own: the code and its words.
inline Failure Refusal(int code, std::string reason) {
  return {code, 0, std::move(reason), FailureKind::Plain, {}, {}, -1};
}
