/* A library that loads another by name, as the viewer's libraries load each
 * other: it keeps the module it loaded. */
#include "dvr/platform.h"

static HMODULE loaded;

DVR_EXPORT int PlatformTestLoaderLoad(const char* name) {
  loaded = LoadLibraryA(name);
  return loaded != NULL;
}

DVR_EXPORT HMODULE PlatformTestLoaderModule(void) { return loaded; }
