// The standard streams of the programs: descriptors 0, 1 and 2 kept taken, and
// standard output written with every failure noticed.
//
// A program started with standard output closed would otherwise hand descriptor
// 1 to the first file it opens, and everything it prints would land in that file
// (a data file, say). And a write to a full disk or a full device fails only at
// the flush, which nobody looks at: the program ends with exit code 0 and a cut
// output. So each main begins with OpenStandardDescriptors(), prints through
// WriteStdout() and ends with CloseStandardOutput():
//
//   int main(int argc, char** argv) {
//     platform::OpenStandardDescriptors();
//     int code = Run(argc, argv);
//     return platform::CloseStandardOutput("tool", code);
//   }
#pragma once

#include <string_view>

namespace platform {

// Opens /dev/null (read and write) on each of the descriptors 0, 1 and 2 that
// is closed, so that no file opened later takes one of them. Ends the program
// with exit code 1 when /dev/null cannot be opened.
void OpenStandardDescriptors();

// Writes the text to standard output (buffered). A failed or short write is
// remembered with its reason; returns false once standard output has failed,
// so a long output can stop early.
bool WriteStdout(std::string_view text);

// Passes what standard output holds on (before a message on standard error,
// say); a failure is remembered as by WriteStdout. Returns false once standard
// output has failed.
bool FlushStdout();

// Records that an output of the run other than standard output could not be
// written (a snapshot, say); its message has been given already.
void NoteFailedOutput();

// True when a write to standard output or another output has failed so far.
bool OutputFailed();

// Flushes and closes standard output. When a write to it failed, prints
//   PROGRAM: cannot write to standard output: REASON
// on standard error. Returns exit_code, or 1 instead of 0 when any output of
// the run failed.
int CloseStandardOutput(const char* program, int exit_code);

}  // namespace platform
