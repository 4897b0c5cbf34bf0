// The runtime's default terminate handler writes the uncaught exception's demangled type to
// stderr, then aborts. A GUI program has no stderr to read, and that handler brings the whole
// demangler and a printf into the .scr (about a fifth of its size). Defining it here keeps the
// runtime's copy out of the link: std::terminate aborts straight away, as it did after the message.
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {
void __verbose_terminate_handler() {
  std::abort();
}
}  // namespace __gnu_cxx
