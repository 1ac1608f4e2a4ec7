// The sanitizers' settings, built into every program of a sanitized build
// (the tests, the fuzz targets, the command line), so that a program run by
// hand reports as CTest's run does. Variables given at run time
// (ASAN_OPTIONS, UBSAN_OPTIONS, LSAN_OPTIONS) still override them.

extern "C" {

// Leak detection at exit, use after return, initialisation order, one
// definition of each global; a report ends the program with a failure.
const char* __asan_default_options() {
    return "detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:"
           "strict_init_order=1:detect_odr_violation=2:abort_on_error=0";
}

// Every check stops the program (the build also says -fno-sanitize-recover=all).
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// Allocations that third-party libraries keep for the whole process; the
// file says which and why. Our own code gets no suppression.
const char* __lsan_default_options() { return "suppressions=" QX_LSAN_SUPPRESSIONS; }

}  // extern "C"
