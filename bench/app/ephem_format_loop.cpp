// The floor of zenitharo-ephem's CSV output: a plain loop that writes the same bytes from
// values already in memory. It reads a CSV file the tool wrote (untimed): each quoted field
// stays text, every other field is read as a double. Then, timed, it writes every line again,
// the texts as they were and the numbers with std::to_chars (the shortest text that reads back
// the same double), through a 1 MiB buffer to the output file, and prints the seconds that
// took. The bytes written are those read (the benchmark compares them), so the loop does the
// tool's formatting and writing and nothing of its computation.
//
// Usage: ephem_format_loop CSV_IN OUT
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// One field of a line: a text (quoted in the file) or a number.
struct Field {
  bool IsText;
  std::string Text;
  double Number;
};

bool Flush(int fd, std::string& buffer) {
  size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t n = write(fd, buffer.data() + done, buffer.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  buffer.clear();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ephem_format_loop CSV_IN OUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t header_end = file.find('\n') + 1;
  const std::string header = file.substr(0, header_end);
  std::vector<std::vector<Field>> lines;
  for (size_t at = header_end; at < file.size();) {
    const size_t end = file.find('\n', at);
    std::vector<Field> fields;
    for (size_t f = at; f <= end;) {
      size_t comma = file.find(',', f);
      if (comma > end) comma = end;
      const std::string_view text(file.data() + f, comma - f);
      Field field{text.front() == '"', std::string(text), 0};
      if (!field.IsText) std::from_chars(text.data(), text.data() + text.size(), field.Number);
      fields.push_back(std::move(field));
      f = comma + 1;
    }
    lines.push_back(std::move(fields));
    at = end + 1;
  }

  const int fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    std::perror(argv[2]);
    return 1;
  }
  const auto t0 = std::chrono::steady_clock::now();
  std::string buffer;
  buffer.reserve(1 << 21);
  buffer += header;
  for (const std::vector<Field>& line : lines) {
    for (size_t i = 0; i < line.size(); ++i) {
      if (i != 0) buffer += ',';
      if (line[i].IsText) {
        buffer += line[i].Text;
      } else {
        char number[32];
        const std::to_chars_result r =
            std::to_chars(number, number + sizeof number, line[i].Number);
        buffer.append(number, r.ptr);
      }
    }
    buffer += '\n';
    if (buffer.size() >= (1 << 20) && !Flush(fd, buffer)) return 1;
  }
  if (!Flush(fd, buffer)) return 1;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  close(fd);
  std::printf("%.6f\n", seconds);
  return 0;
}
