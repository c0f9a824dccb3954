/* A small viewer host in plain C, built against the installed package (by
 * pkg-config and by find_package): it logs in to a device, counts the live
 * pictures its display callback is handed for a few seconds, logs out and
 * closes every library. Usage: viewer_host ADDRESS PORT USER, the password in
 * the environment variable VIEWER_PASSWORD. Exit status 0 when pictures came. */
#define _POSIX_C_SOURCE 200809L

#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "dvr/capturo.h"
#include "dvr/engine.h"
#include "dvr/ledgerly.h"
#include "dvr/onwatch.h"
#include "dvr/platform.h"
#include "dvr/rewindor.h"

static atomic_int pictures;

static int CountPicture(void* user, const DvrDisplayRecord* record) {
  (void)user;
  if (record != NULL && record->width > 0 && record->height > 0) atomic_fetch_add(&pictures, 1);
  return 0;
}

static void Sleep50ms(void) {
  struct timespec pause = {0, 50 * 1000 * 1000};
  nanosleep(&pause, NULL);
}

int main(int argc, char** argv) {
  const char* password = getenv("VIEWER_PASSWORD");
  if (argc != 4 || password == NULL) {
    fprintf(stderr, "usage: viewer_host ADDRESS PORT USER (password in VIEWER_PASSWORD)\n");
    return 2;
  }
  HWND window = DvrCreateWindow();
  DvrLiveEngine* engine = DvrLiveEngineCreate();
  if (window == NULL || engine == NULL) return 3;
  if (LiveDllInitial(NULL, NULL, engine) != 1 || PlaybackDllInitail(NULL, NULL) != 1) return 4;

  DvrLoginParams login;
  memset(&login, 0, sizeof login);
  snprintf(login.address, sizeof login.address, "%s", argv[1]);
  snprintf(login.userName, sizeof login.userName, "%s", argv[3]);
  snprintf(login.password, sizeof login.password, "%s", password);
  login.httpPort = (uint16_t)atoi(argv[2]);
  login.connectOption1 = 1;
  login.recordingMode = 2;
  const int session = Login(0, window, &login, NULL, 0xFFFF);
  if (session <= 0) {
    fprintf(stderr, "viewer_host: login refused (%d)\n", session);
    return 5;
  }
  const DvrCallbackPair display = {&CountPicture, NULL};
  StartRun((unsigned char)session, &display, NULL);
  for (int i = 0; i < 100 && atomic_load(&pictures) < 10; ++i) Sleep50ms();
  Logout((unsigned char)session);

  LiveDllClose();
  DvrLiveEngineDestroy(engine);
  PlaybackDllClose();
  CapturoClose();
  DBDllClose();
  DvrDestroyWindow(window);
  printf("viewer_host: %d pictures from session %d\n", atomic_load(&pictures), session);
  return atomic_load(&pictures) >= 10 ? 0 : 1;
}
