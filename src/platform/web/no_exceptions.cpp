// Debian's WASI C++ runtime is built without exceptions, and browsers run WebAssembly built by
// clang 14 without them too. The engine throws only on faults it cannot go on from (its pacing
// thread's failures, which a page never has): in a page a throw reports itself and ends the module.
#include <cstddef>
#include <cstdlib>

extern "C" __attribute__((import_module("drellow"), import_name("fatal"))) void drellow_fatal(
    const char* message, int length);

extern "C" void* __cxa_allocate_exception(std::size_t size) {
  return std::malloc(size);
}

extern "C" [[noreturn]] void __cxa_throw(void*, void*, void (*)(void*)) {
  static constexpr char Message[] = "the engine threw an exception";
  drellow_fatal(Message, sizeof Message - 1);
  std::abort();
}
