// Counts the frames a program presents in its SDL2 window, for the window
// benchmarks. Loaded into the program with LD_PRELOAD; every call of the SDL
// functions that put a frame on the screen adds one to a 64-bit counter at the
// start of the file named by ZEN_PRESENT_COUNTER (mapped, so counting costs no
// system call), then goes on to the real function.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

std::atomic<std::uint64_t>* Counter() {
  static std::atomic<std::uint64_t>* counter = []() -> std::atomic<std::uint64_t>* {
    const char* name = std::getenv("ZEN_PRESENT_COUNTER");
    if (name == nullptr) return nullptr;
    const int fd = open(name, O_RDWR);
    if (fd < 0) return nullptr;
    void* p = mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return p == MAP_FAILED ? nullptr : static_cast<std::atomic<std::uint64_t>*>(p);
  }();
  return counter;
}

void Count() {
  if (std::atomic<std::uint64_t>* c = Counter()) c->fetch_add(1, std::memory_order_relaxed);
}

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

void SDL_RenderPresent(void* renderer) {
  static auto real = Next<void (*)(void*)>("SDL_RenderPresent");
  Count();
  real(renderer);
}

int SDL_UpdateWindowSurface(void* window) {
  static auto real = Next<int (*)(void*)>("SDL_UpdateWindowSurface");
  Count();
  return real(window);
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
  static auto real = Next<int (*)(void*, const void*, int)>("SDL_UpdateWindowSurfaceRects");
  Count();
  return real(window, rects, count);
}

}  // extern "C"
