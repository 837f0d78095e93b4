// A host's picture of the screen, converted only where the screen changed.
#include "platform/screen_frame.h"

#include <algorithm>
#include <cstring>

#include "platform/night.h"

namespace platform {

namespace {

constexpr int kFrameWidth = 640;   // the 4:3 frame the scale is measured by; a
constexpr int kFrameHeight = 480;  // screen row is always 640 pixels wide

std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// In: two rows of n bytes. Out: false when they are equal, else true with the
// first and last index where they differ.
bool ChangedSpan(const std::uint8_t* a, const std::uint8_t* b, int n, int& first, int& last) {
  if (std::memcmp(a, b, static_cast<std::size_t>(n)) == 0) return false;
  int i = 0;
  while (i + 8 <= n && Load64(a + i) == Load64(b + i)) i += 8;
  while (a[i] == b[i]) ++i;
  int j = n;
  while (j - 8 >= i && Load64(a + j - 8) == Load64(b + j - 8)) j -= 8;
  while (a[j - 1] == b[j - 1]) --j;
  first = i;
  last = j - 1;
  return true;
}

// Writes pixels first..last of a screen row into a buffer row, each pixel
// `scale` buffer pixels wide starting at column ox + x * scale; columns outside
// 0..width-1 are left out.
void ConvertSpan(const std::uint8_t* row, int first, int last, int scale, int ox,
                 const std::uint32_t* colours, std::uint32_t* out, int width) {
  const bool clipped = ox < 0 || ox + kFrameWidth * scale > width;
  if (!clipped && scale == 1) {
    std::uint32_t* o = out + ox;
    for (int x = first; x <= last; ++x) o[x] = colours[row[x] & 15];
    return;
  }
  for (int x = first; x <= last; ++x) {
    const std::uint32_t c = colours[row[x] & 15];
    const int tx = ox + x * scale;
    for (int k = 0; k < scale; ++k) {
      if (!clipped || (tx + k >= 0 && tx + k < width)) out[tx + k] = c;
    }
  }
}

}  // namespace

FrameLayout FrameLayoutFor(int rows, int width, int height) {
  FrameLayout layout;
  const int scale = std::max(1, std::min(width / kFrameWidth, height / kFrameHeight));
  layout.ScaleX = scale;
  // The two whole row heights around scale * 480 / rows; the higher one only
  // when it fits and its picture is nearer to 4:3 (compared as ratios:
  // hi / ideal < ideal / lo, with ideal = scale * 480 / rows).
  const int lo = std::max(1, scale * kFrameHeight / rows);
  const int hi = lo + 1;
  const long long ideal_rows = static_cast<long long>(scale) * kFrameHeight;  // ideal * rows
  const bool hi_nearer = static_cast<long long>(hi) * lo * rows * rows < ideal_rows * ideal_rows;
  layout.ScaleY = hi * rows <= height && hi_nearer ? hi : lo;
  layout.X = (width - kFrameWidth * scale) / 2;
  layout.Y = (height - rows * layout.ScaleY) / 2;
  return layout;
}

void ScreenFrame::Update(const DisplayDevice& device, bool blink_on, const FrameTarget& target,
                         std::vector<FrameRect>& changed) {
  changed.clear();
  if (target.Pixels == nullptr || target.Width <= 0 || target.Height <= 0) return;
  const int width = device.Width();
  const int height = device.Height();

  Setting now;
  now.Mode = device.Mode();
  now.VisualPage = device.VisualPage();
  for (int i = 0; i < kPaletteEntries; ++i) {
    const Rgb6 c = device.EntryColour(i);
    std::uint8_t r = SixBitTo8(c.R), g = SixBitTo8(c.G), b = SixBitTo8(c.B);
    if (target.Night) {
      r = Luminance(r, g, b);
      g = b = 0;
    }
    now.Colours[i] = (std::uint32_t{r} << target.RShift) | (std::uint32_t{g} << target.GShift) |
                     (std::uint32_t{b} << target.BShift) | target.Opaque;
  }
  now.Pixels = target.Pixels;
  now.Width = target.Width;
  now.Height = target.Height;
  now.Pitch = target.Pitch;
  const bool full = !valid_ || !(now == setting_);
  setting_ = now;
  valid_ = true;

  // 1. The screen rows that changed, and the span of each.
  shown_.resize(static_cast<std::size_t>(width) * height);
  scratch_.resize(static_cast<std::size_t>(width));
  first_.assign(static_cast<std::size_t>(height), 1);
  last_.assign(static_cast<std::size_t>(height), 0);
  bool any = full;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = device.ShownRow(y, blink_on, true, scratch_.data());
    std::uint8_t* old = shown_.data() + static_cast<std::size_t>(y) * width;
    int first = 0, last = width - 1;
    if (full || ChangedSpan(row, old, width, first, last)) {
      std::memcpy(old + first, row + first, static_cast<std::size_t>(last - first + 1));
      first_[y] = first;
      last_[y] = last;
      any = true;
    }
  }
  if (!any) return;

  // 2. Their buffer rows: each screen row shows as ScaleY buffer rows; a
  // buffer row that shows the same screen row as the one above it is a copy of it.
  const FrameLayout layout = FrameLayoutFor(height, target.Width, target.Height);
  const int scale = layout.ScaleX;
  const int ox = layout.X;
  const int oy = layout.Y;
  if (full) {
    for (int ty = 0; ty < target.Height; ++ty) {
      std::uint32_t* out = target.Pixels + static_cast<std::size_t>(ty) * target.Pitch;
      std::fill(out, out + target.Width, target.Opaque);
    }
  }
  FrameRect run;
  auto close_run = [&] {
    if (run.H > 0 && !full) changed.push_back(run);
    run = FrameRect{};
  };
  int previous_row = -1;
  const std::uint32_t* previous_out = nullptr;
  for (int fy = 0; fy < height * layout.ScaleY; ++fy) {
    const int ty = oy + fy;
    if (ty < 0 || ty >= target.Height) continue;
    const int sy = fy / layout.ScaleY;
    const int x_lo = std::max(ox + first_[sy] * scale, 0);
    const int x_hi = std::min(ox + (last_[sy] + 1) * scale - 1, target.Width - 1);
    if (first_[sy] > last_[sy] || x_lo > x_hi) {
      close_run();
      previous_row = -1;
      continue;
    }
    std::uint32_t* out = target.Pixels + static_cast<std::size_t>(ty) * target.Pitch;
    if (sy == previous_row) {
      std::memcpy(out + x_lo, previous_out + x_lo, static_cast<std::size_t>(x_hi - x_lo + 1) * 4);
    } else {
      ConvertSpan(shown_.data() + static_cast<std::size_t>(sy) * width, first_[sy], last_[sy],
                  scale, ox, now.Colours, out, target.Width);
    }
    previous_row = sy;
    previous_out = out;
    if (run.H == 0) {
      run = FrameRect{x_lo, ty, x_hi - x_lo + 1, 1};
    } else {
      const int right = std::max(run.X + run.W - 1, x_hi);
      run.X = std::min(run.X, x_lo);
      run.W = right - run.X + 1;
      ++run.H;
    }
  }
  close_run();
  if (full) changed.push_back(FrameRect{0, 0, target.Width, target.Height});
}

}  // namespace platform
