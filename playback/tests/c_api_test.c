/* A host written in plain C: it includes only the public headers, links the
 * shared library, and goes through a slot's life without an engine. */
#include <stdio.h>
#include <string.h>

#include "common/testing/c_check.h"
#include "dvr/platform.h"
#include "dvr/rewindor.h"

int main(void) {
  HWND window = DvrCreateWindow();
  int index = 0;
  RewindorPlaySlot* slot;
  MSG msg;
  DvrDownloadStatus status;

  CHECK(window != NULL);
  CHECK(PlaybackDllInitail(NULL, NULL) == 1);
  CHECK(RegMsgHwnd(window) == 1);
  slot = PlaybackInitial(2, &index, 1, 0, 0);
  CHECK(slot != NULL && index == 1);
  CHECK(slot->entryCount == 2 && slot->firstEntry == slot->entries[0] && slot->lastEntry == slot->entries[1]);
  strcpy(slot->entries[0]->path, "/nonexistent/a.qiv");
  CHECK(PlaybackGetCount() == 1 && PlaybackGetFileName(1) == slot);
  CHECK(PlaybackIsFileInList("/nonexistent/a.qiv") == 1);

  CHECK(PlaybackHandleError(1, REWINDOR_EVENT_FILE_ERROR) == 1);
  CHECK(PeekMessageA(&msg, window, 0, 0, PM_REMOVE));
  CHECK(msg.message == REWINDOR_MSG_SLOT && msg.wParam == REWINDOR_SLOT_ERROR && msg.lParam == 1);

  CHECK(PlaybackGetDownloadInfo(&status) == 1 && status.status == 0);
  CHECK(PlaybackStop(1, 1) == 1 && PlaybackGetCount() == 0);
  CHECK(PlaybackDllClose() == 1);
  CHECK(DvrDestroyWindow(window));
  return 0;
}
