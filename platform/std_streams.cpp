// The standard streams: closed descriptors filled with /dev/null, failed writes
// to standard output remembered and reported at the end.
#include "platform/std_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

bool StdoutFailed = false;
int StdoutErrno = 0;  // the reason of the first failed write to standard output
bool OtherOutputFailed = false;

void NoteStdoutFailure(int error) {
  if (!StdoutFailed) StdoutErrno = error;
  StdoutFailed = true;
}

}  // namespace

void OpenStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower descriptors are open by now, so open() gives this one.
    const int got = ::open("/dev/null", O_RDWR);
    if (got == fd) continue;
    if (got >= 0 && ::dup2(got, fd) == fd) {
      ::close(got);
      continue;
    }
    std::_Exit(1);
  }
}

bool WriteStdout(std::string_view text) {
  if (StdoutFailed) return false;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::ferror(stdout)) {
    NoteStdoutFailure(errno != 0 ? errno : EIO);
  }
  return !StdoutFailed;
}

bool FlushStdout() {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) NoteStdoutFailure(errno != 0 ? errno : EIO);
  return !StdoutFailed;
}

void NoteFailedOutput() { OtherOutputFailed = true; }

bool OutputFailed() { return StdoutFailed || OtherOutputFailed; }

int CloseStandardOutput(const char* program, int exit_code) {
  FlushStdout();
  errno = 0;
  if (std::fclose(stdout) != 0 && !StdoutFailed) NoteStdoutFailure(errno != 0 ? errno : EIO);
  if (StdoutFailed) {
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program,
                 std::strerror(StdoutErrno));
  }
  return exit_code == 0 && OutputFailed() ? 1 : exit_code;
}

}  // namespace platform
