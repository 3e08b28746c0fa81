// In sanitizer builds, tests preload the fault shim (see FaultShim.c) ahead
// of the AddressSanitizer runtime; that order is intended.
extern "C" const char* __asan_default_options()
{
    return "verify_asan_link_order=0";
}
