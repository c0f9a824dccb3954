/* A host written in plain C: it includes only the public headers, links the
 * recorder module, records a few pictures and reads the status back. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <zlib.h>

#include "common/testing/c_check.h"
#include "dvr/capturo.h"
#include "dvr/recording_media.h"

/* Drives one session through the C interface: sets the folder, opens session 5, hands over ten key
   frames, stops and compares the status with what went in. The folder must be set before the
   session opens, or nothing would be recorded. The totals are read after the stop, when the queued
   records have been written. */
int main(void) {
  char folder[] = "/tmp/capturo-c-XXXXXX";
  unsigned char record[sizeof(DvrMediaFrameHeader) + 64];
  DvrMediaFrameHeader header;
  unsigned char state[2];
  char name[DVR_RECORDER_FILE_NAME_SIZE];
  CapturoStatus status;
  char command[64];
  int i;
  int waited;

  CHECK(mkdtemp(folder) != NULL);
  CHECK(CapturoSetRecordFolder(folder) == 1);
  CHECK(RecInitial(5, "192.0.2.1", "Shop", 1) == 1);
  for (i = 0; i < 10; ++i) {
    memset(&header, 0, sizeof header);
    header.magic = DVR_MEDIA_FRAME_MAGIC;
    header.kind = DVR_MEDIA_KIND_VIDEO;
    header.codec = DVR_MEDIA_CODEC_MJPEG;
    header.flags = DVR_MEDIA_FLAG_KEY_FRAME;
    header.headerSize = DVR_MEDIA_FRAME_HEADER_SIZE;
    header.stampMs = (uint32_t)(i * 40);
    header.payloadLength = 64;
    memset(record + sizeof header, i, 64);
    /* The checksum covers the filled payload, and the header that carries it is copied in last. */
    header.payloadCrc32 = (uint32_t)crc32(0, record + sizeof header, 64);
    memcpy(record, &header, sizeof header);
    CHECK(Get_BitsImage_Handle(5, record, NULL, state) == 1);
    CHECK(state[0] == CAPTURO_STATE_RECORDING && IsRecording(5) == 1);
  }
  /* The writer thread creates the file later, so the name is polled for up to 200 x 10 ms, about 2
     s. */
  for (waited = 0; GetFileName(5, name) == 0 && waited < 200; ++waited) usleep(10000);
  CHECK(strncmp(name, folder, strlen(folder)) == 0);
  CHECK(CapturoStopRecording(5) == 1);
  CHECK(CapturoGetStatus(5, &status) == 1);
  CHECK(status.state == CAPTURO_STATE_IDLE && status.framesWritten == 10 && status.partsWritten == 1);
  /* The total is the file header plus ten whole records, each with its own header and 64 payload
     bytes. */
  CHECK(status.bytesWritten == DVR_RECORDING_HEADER_SIZE + 10 * sizeof record);
  CapturoClose();
  CapturoClose();
  snprintf(command, sizeof command, "rm -rf %s", folder);
  CHECK(system(command) == 0);
  return 0;
}
