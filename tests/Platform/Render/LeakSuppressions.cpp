// The window tests load the system's display libraries; SDL's D-Bus connection keeps a buffer it
// never frees. The leak checker of the sanitizer build would report it; this hook tells it that
// these libraries' allocations are not ours.
// One definition per test program: other suppressions go into this list.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}
