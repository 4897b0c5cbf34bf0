// Loads each library named on its command line by its plain name, leaving the search to the
// system: the planting test's proof that it would see a planted library being loaded.
#include <windows.h>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) LoadLibraryA(argv[i]);
  return 0;
}
