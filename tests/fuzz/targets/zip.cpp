// Fuzz target: arbitrary bytes as the zip file a visitor gives the web page's
// import. Reading must refuse with a reason or read it whole; what it reads,
// written again, must read back to the same names, contents and times.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/folder_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view zip(reinterpret_cast<const char*>(data), size);
  std::vector<app::ArchiveEntry> entries;
  std::string error;
  if (!app::ReadZip(zip, entries, error)) {
    if (error.empty() || !entries.empty()) std::abort();  // a refusal says why, keeps nothing
    return 0;
  }
  std::vector<app::ArchiveEntry> again;
  if (!app::ReadZip(app::WriteZip(entries), again, error)) std::abort();
  if (again.size() != entries.size()) std::abort();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (again[i].Name != entries[i].Name || again[i].Data != entries[i].Data ||
        again[i].DosTime != entries[i].DosTime) {
      std::abort();
    }
  }
  return 0;
}
