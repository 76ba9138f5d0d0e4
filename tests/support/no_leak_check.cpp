// Linked into the sanitizer builds of the GL test binaries only: Mesa's
// drivers are unloaded before the leak check runs, so their leftovers cannot
// be told apart from ours. Memory errors are still caught.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
