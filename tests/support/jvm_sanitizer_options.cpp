// The Java virtual machine started by the JNI bridge test relies on its own
// SIGSEGV handler (implicit null checks, safepoints); the sanitizer must leave
// that signal to it. Its heap lives until exit, which the leak check would report.
extern "C" const char* __asan_default_options() { return "handle_segv=0:allow_user_segv_handler=1:detect_leaks=0"; }
