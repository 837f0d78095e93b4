// The standard streams of the programs: descriptors 0, 1 and 2 kept taken,
// standard output written with every failure noticed, and the files that an
// output replaces checked first.
//
// A program started with standard output closed would otherwise hand descriptor
// 1 to the first file it opens, and everything it prints would land in that file
// (a data file, say). And a write to a full disk or a full device fails only at
// the flush, which nobody looks at: the program ends with exit code 0 and a cut
// output. So each main begins with OpenStandardDescriptors(), refuses to run
// when standard output was closed, prints through WriteStdout() and ends with
// CloseStandardOutput():
//
//   int main(int argc, char** argv) {
//     platform::OpenStandardDescriptors();
//     if (platform::StandardOutputWasClosed())
//       return platform::RefuseClosedStandardOutput("tool");
//     int code = Run(argc, argv);
//     return platform::CloseStandardOutput("tool", code);
//   }
//
// A reader that goes away (`tool | head -1`) ends the output quietly: SIGPIPE
// is ignored, the first write that finds the pipe closed stops the output, and
// the program ends with exit code 1 without a message (the reader has what it
// wanted, and a script sees that the output was not taken whole).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Opens /dev/null (read and write) on each of the descriptors 0, 1 and 2 that
// is closed, so that no file opened later takes one of them, and remembers
// whether descriptor 1 was among them. Ignores SIGPIPE from then on (see
// above). Ends the program with exit code 1 when /dev/null cannot be opened.
void OpenStandardDescriptors();

// True when standard output was closed when OpenStandardDescriptors ran.
bool StandardOutputWasClosed();

// Prints
//   PROGRAM: standard output is closed
// on standard error and returns 1, the exit code for it.
int RefuseClosedStandardOutput(const char* program);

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
// on standard error, unless the reason is a pipe whose reader has gone. Returns
// exit_code, or 1 instead of 0 when any output of the run failed.
int CloseStandardOutput(const char* program, int exit_code);

// --- Files that an output replaces ---------------------------------------------------

// What is at the place an output file is to go.
enum class OutputTarget {
  kAbsent,      // nothing: the output is a new file
  kReplace,     // a file the output may replace: empty, or one of the output's own kind
  kRefuse,      // something else (another kind of file, a folder, a device, a FIFO)
  kUnreadable,  // a file that could not be read to tell (errno in *error_number)
};

// Looks at `path` (links followed): a regular file is of the output's own kind
// when it begins with `signature`. An empty file holds nothing to lose and may
// be replaced too.
OutputTarget InspectOutputTarget(const std::string& path, std::string_view signature,
                                 int* error_number = nullptr);

// For an output written through a temporary file and a rename (which replaces
// whatever is at `path`): true when `path` may be replaced, else false with
//   PATH is not KIND; not replaced
// (or "cannot read PATH: REASON; not replaced") in `error`. Other things at
// `path` (a device, a FIFO) are left to the caller: they are not replaced by a
// rename but written directly, or refused.
bool MayReplaceFile(const std::string& path, std::string_view signature, const char* kind,
                    std::string& error);

// The first bytes of every PNG file.
inline constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};

}  // namespace platform
