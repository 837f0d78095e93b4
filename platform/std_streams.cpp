// The standard streams: closed descriptors filled with /dev/null, failed writes
// to standard output remembered and reported at the end; the files an output
// replaces looked at first.
#include "platform/std_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

bool StdoutFailed = false;
int StdoutErrno = 0;  // the reason of the first failed write to standard output
bool OtherOutputFailed = false;
bool StdoutClosedAtStart = false;

void NoteStdoutFailure(int error) {
  if (!StdoutFailed) StdoutErrno = error;
  StdoutFailed = true;
}

}  // namespace

void OpenStandardDescriptors() {
  // A closed pipe shows as EPIPE at the write that finds it (see std_streams.h).
  std::signal(SIGPIPE, SIG_IGN);
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == 1) StdoutClosedAtStart = true;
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

bool StandardOutputWasClosed() { return StdoutClosedAtStart; }

int RefuseClosedStandardOutput(const char* program) {
  std::fprintf(stderr, "%s: standard output is closed\n", program);
  return 1;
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
  if (StdoutFailed && StdoutErrno != EPIPE) {
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", program,
                 std::strerror(StdoutErrno));
  }
  return exit_code == 0 && OutputFailed() ? 1 : exit_code;
}

OutputTarget InspectOutputTarget(const std::string& path, std::string_view signature,
                                 int* error_number) {
  auto unreadable = [error_number](int error) {
    if (error_number != nullptr) *error_number = error;
    return OutputTarget::kUnreadable;
  };
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    return errno == ENOENT ? OutputTarget::kAbsent : unreadable(errno);
  }
  // A link is judged by what it points to; one that points nowhere is the
  // user's all the same.
  if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0) {
    return errno == ENOENT ? OutputTarget::kRefuse : unreadable(errno);
  }
  if (!S_ISREG(st.st_mode)) return OutputTarget::kRefuse;
  if (st.st_size == 0) return OutputTarget::kReplace;
  // Without blocking: the file may have been swapped for a FIFO meanwhile.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return unreadable(errno);
  std::string head(signature.size(), '\0');
  std::size_t got = 0;
  int failure = 0;
  while (got < head.size()) {
    const ssize_t n = ::read(fd, head.data() + got, head.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failure = errno;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (failure != 0) return unreadable(failure);
  if (got == 0) return OutputTarget::kReplace;  // emptied meanwhile
  return std::string_view(head).substr(0, got) == signature ? OutputTarget::kReplace
                                                            : OutputTarget::kRefuse;
}

bool MayReplaceFile(const std::string& path, std::string_view signature, const char* kind,
                    std::string& error) {
  int error_number = 0;
  switch (InspectOutputTarget(path, signature, &error_number)) {
    case OutputTarget::kAbsent:
    case OutputTarget::kReplace: return true;
    case OutputTarget::kRefuse: error = path + " is not " + kind + "; not replaced"; break;
    case OutputTarget::kUnreadable:
      error = "cannot read " + path + ": " + std::strerror(error_number) + "; not replaced";
      break;
  }
  return false;
}

}  // namespace platform
