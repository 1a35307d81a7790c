// ThreadSanitizer suppressions built into the window's test programs (unused
// by every other build).
//
// Qt (its D-Bus module, which the desktop notifications start a thread for,
// included), the GLib under Qt's event loops, and cpp-httplib are prebuilt,
// uninstrumented libraries. Their mutexes sit on futexes the sanitizer
// cannot see, so the work Qt hands to its own pooled threads (painting the
// offscreen window, among others) shows up as races between the libraries'
// own allocations and copies (GLib's memory handed from one of Qt's threads
// to another among them); cpp-httplib's lazily built statics the same way.
// Only what these libraries' own calls into intercepted functions do is
// ignored: our code, the window's included, stays fully checked, and its
// hand-overs go through locks of the standard library, which the sanitizer
// sees.

extern "C" const char* __tsan_default_suppressions();

extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libcpp-httplib.so\n"
         "called_from_lib:libQt6Core.so.6\n"
         "called_from_lib:libQt6DBus.so.6\n"
         "called_from_lib:libQt6Gui.so.6\n"
         "called_from_lib:libQt6Widgets.so.6\n"
         "called_from_lib:libglib-2.0.so.0\n";
}
