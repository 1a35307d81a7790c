// ThreadSanitizer suppressions built into the test programs (unused by every
// other build).
//
// The system's cpp-httplib is a prebuilt, uninstrumented library. Its lazily
// built function-local statics are guarded by an acquire load that the
// sanitizer cannot see in uninstrumented code, so the first requests served by
// two servers at once show up as a race between the library's own memcpy and
// memcmp calls. Only what the library's own calls into intercepted functions
// do is ignored; our code stays fully checked.

extern "C" const char* __tsan_default_suppressions();

extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libcpp-httplib.so\n";
}
