// The GL driver (Mesa: EGL, llvmpipe, LLVM) keeps allocations past context
// teardown and unloads its modules, so the leak checker cannot tell them from
// ours. The test binaries that create GL contexts turn leak detection off;
// the engine code they run is leak-checked in the headless test binary.
// Every other sanitizer check stays on.
// GCC says so with __SANITIZE_ADDRESS__, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define IC_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IC_TEST_ASAN 1
#endif
#endif
#if defined(IC_TEST_ASAN)
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif
