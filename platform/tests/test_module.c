/* A module for the loader test: one export that says which build it is. */
__attribute__((visibility("default"))) int PlatformTestModuleAnswer(void) {
  return TEST_MODULE_ANSWER;
}
