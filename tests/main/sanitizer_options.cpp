// Sanitizer settings built into every test program, so that they hold however the program is started.
extern "C" {
const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=0"; }
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
// GTK's own libraries keep allocations until exit; the file names system libraries only. These run before
// any constructor, so they return literals.
const char* __lsan_default_options() { return "print_suppressions=0:suppressions=" QV_LSAN_SUPPRESSIONS; }
}
