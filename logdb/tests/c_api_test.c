/* A host written in plain C: it includes only the public headers, links the
 * shared library, logs a login into a fresh database file and reads it back
 * through the cursor. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "common/testing/c_check.h"
#include "dvr/ledgerly.h"

static int Run(const char* folder) {
  char command[1024];
  char event[64];
  char address[64];
  int32_t id = 0;
  SYSTEMTIME logged;

  snprintf(command, sizeof command, "%s create %s log.db", LEDGERLY_DB_TOOL, folder);
  CHECK(system(command) == 0);
  CHECK(DBGetVersion() == 0);
  CHECK(DBDllInitial(folder, "log.db") == 1);
  CHECK(DBGetVersion() == 8);

  DBAddRecord(DVR_LOG_LOGIN, "10.40.0.7");
  CHECK(DBOpenTable("SELECT * FROM LOG") == 1);
  CHECK(DBGetIntItem("ID", &id) == 1 && id == 1);
  CHECK(DBGetStrItem("Event", event) == 1 && strcmp(event, "Login") == 0);
  CHECK(DBGetStrItem("ip", address) == 1 && strcmp(address, "10.40.0.7") == 0);
  CHECK(DBGetTimeItem("LogTime", &logged) == 1 && logged.wYear >= 2000);
  CHECK(DBMoveNext() == 1 && DBMoveNext() == 0);
  DBCloseTable();
  CHECK(DBGetStrItem("Event", event) == 0);

  DBDllClose();
  CHECK(DBGetVersion() == 0);
  DBDllClose(); /* closing a closed library does nothing */
  return 0;
}

int main(void) {
  char folder[64] = "/tmp/ledgerly-c-XXXXXX";
  char command[128];
  int failed;
  CHECK(mkdtemp(folder) != NULL);
  strcat(folder, "/");
  failed = Run(folder);
  snprintf(command, sizeof command, "rm -rf %s", folder);
  CHECK(system(command) == 0);
  return failed;
}
