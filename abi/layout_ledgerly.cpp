// Layouts of the log database's entry records. The address-book entry is the
// login parameter block (port at 20, address at 24, user name at 56, password
// at 88), checked in layout_common.cpp.
#include "abi/layout_check.h"
#include "dvr/ledgerly.h"

DVR_CHECK_OFFSET(DvrRecordLogEntry, startTime, 0);
DVR_CHECK_OFFSET(DvrRecordLogEntry, address, 16);
DVR_CHECK_OFFSET(DvrRecordLogEntry, filePath, 48);

DVR_CHECK_OFFSET(DvrDownloadLogEntry, logTime, 4);
DVR_CHECK_OFFSET(DvrDownloadLogEntry, startTime, 20);
DVR_CHECK_OFFSET(DvrDownloadLogEntry, address, 52);
DVR_CHECK_OFFSET(DvrDownloadLogEntry, hostName, 84);
DVR_CHECK_OFFSET(DvrDownloadLogEntry, filePath, 148);

DVR_CHECK_SIZE(DvrLocateEntry, 16);
DVR_CHECK_OFFSET(DvrMissObjectEntry, logTime, 0);
DVR_CHECK_OFFSET(DvrMissObjectEntry, locateCount, 16);
#if DVR_ABI32
DVR_CHECK_OFFSET(DvrMissObjectEntry, locates, 20);
DVR_CHECK_OFFSET(DvrMissObjectEntry, address, 24);
DVR_CHECK_OFFSET(DvrMissObjectEntry, filePath, 120);
#endif

DVR_CHECK_OFFSET(DvrRecordTimeEntry, id, 0);
DVR_CHECK_OFFSET(DvrRecordTimeEntry, address, 4);
DVR_CHECK_OFFSET(DvrRecordTimeEntry, type, 36);
DVR_CHECK_OFFSET(DvrRecordTimeEntry, method, 37);
DVR_CHECK_OFFSET(DvrRecordTimeEntry, start, 38);
DVR_CHECK_OFFSET(DvrRecordTimeEntry, end, 54);
