/* A stand-in for libOnwatch.so that lacks almost every export, so that the
 * tests can show how dvrview names a missing export. Test-only. */
__attribute__((visibility("default"))) int LiveDllInitial(void* database, void* recorder, void* engine) {
  (void)database;
  (void)recorder;
  (void)engine;
  return 0;
}
