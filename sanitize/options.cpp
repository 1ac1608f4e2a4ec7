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

// The fuzz targets check for leaks after inputs, while the program runs:
// they take the suppressions of sanitize/lsan.supp, which say which
// third-party allocations look lost then and why. Everything else checks at
// exit, without suppressions.
#ifdef QX_LSAN_SUPPRESSIONS
const char* __lsan_default_options() { return "print_suppressions=0:suppressions=" QX_LSAN_SUPPRESSIONS; }
#endif

}  // extern "C"
