/*
 * dvr/ledgerly.h - the log database library (libLedgerly.so).
 *
 * Ledgerly keeps the viewer's own records in one database file: logins and
 * logouts at devices (LOG), recordings (RECORDLOG), downloads (downloadlog),
 * an address book of devices (addressbook), missing objects (MissObjlog),
 * recording times (recordtime) and the last play position of each device
 * (playback), and it maintains them. The live library logs through
 * DBAddRecord, the playback library marks damaged recordings through
 * DBExecuteSQL, and the host reads the tables with the cursor exports.
 *
 * The file. An SQLCipher 3 database encrypted with the database password,
 * with 4096-byte cipher pages; the other cipher settings are SQLCipher 3's
 * defaults. The sqlcipher command-line tool opens it with
 *     PRAGMA key = '<password>';
 *     PRAGMA cipher_page_size = 4096;
 * It runs in write-ahead-log mode, so FILE-wal and FILE-shm lie beside it
 * while it is open. The installation supplies the file with all its tables
 * (`ledgerly-db create FOLDER FILE` makes one); the library never creates,
 * alters or drops a table.
 *
 * The password is a setting: the build's LEDGERLY_DEFAULT_PASSWORD, unless the
 * host calls DBSetPassword before DBDllInitial. The library never logs, prints
 * or stores it.
 *
 * Start and stop. DBDllInitial opens the file and loads the ID counters. When
 * the file's free pages reach a share of its pages (the build's
 * LEDGERLY_COMPACT_FREE_PERCENT, 10 % unless changed; 0 compacts at every
 * start) it first compacts it, into a fresh copy named DvrData3.mdb in the
 * same folder, which then replaces the file by one rename; the copy keeps
 * every header value an application may set (user_version, application_id,
 * auto_vacuum, default_cache_size). Otherwise the file is opened as it is: a
 * start costs about a tenth of a second whatever the file's size. A file
 * already at DvrData3.mdb makes the compaction fail, and the file is opened as
 * it is; but a copy that this library's own compaction left when it was
 * stopped half-way (named by the note DvrData3.mdb-compacting beside it) is
 * removed. DBDllClose writes the counters back and closes the file. A host
 * that exits without DBDllClose has the library close it at the exit, and
 * calls that other threads make from then on do nothing.
 *
 * Threads. Every export may be called from any thread, and the library lets
 * them run side by side where they can: DBAddRecord and DBExecuteSQL go on
 * while another thread opens or reads a table. DBAddRecord calls of several
 * threads at once share one transaction and one flush to the disk, and each
 * returns once its own record is durable. The cursor exports take their turns
 * on the one cursor, in the order they came, and so do writes. DBRearrange
 * uses a few threads of its own while it checks recording files; otherwise
 * the library has no threads and calls nothing back. DBDllInitial and
 * DBDllClose wait for the exports under way; they must not race with the
 * host's own use of a cursor it opened.
 *
 * The cursor. There is one. A table opened with DBOpenTable belongs to the
 * caller only until the next export that uses the cursor: DBOpenTable,
 * DBAppendRecord (adds to the open table), DBRearrange, DBGetArrangeTime,
 * DBSetPlayPos and DBGetPlayPos (these leave it closed). Read with
 *     n = DBOpenTable(query); repeat n times { DBGet...Item(...); DBMoveNext(); }
 *     DBCloseTable();
 * Its rows are those of the moment of the open, whatever is written
 * meanwhile: it reads them from a snapshot of the file, as the caller moves,
 * one row at a time, so its memory does not grow with the rows, and what it
 * took is given back at DBCloseTable. DBOpenTable counts the rows first,
 * which takes about as long as SELECT count(*) over the query. Rows that the
 * cursor itself adds (DBAppendRecord) show after the others. Inside a host
 * transaction it reads the transaction's own rows instead, as they are when
 * it reaches them.
 *
 * Durability. Each DBAddRecord (its row, its counter update and the flush
 * write) and each DBExecuteSQL is one transaction, on the disk before the call
 * returns: a crash of the process at any later moment loses none of it.
 * Between DBBeginTransaction and DBCommitTransaction they become part of the
 * host's transaction and reach the disk at its commit. Transactions nest (each
 * begin needs its commit); DBDllClose commits one still open. DBRearrange
 * writes in batches of their own transactions, all on the disk when it
 * returns; a crash in the middle leaves some of them done, the IDs unique.
 *
 * Statements. DBExecuteSQL and DBOpenTable take one SQLite statement with
 * these additions: "DELETE * FROM t"; date-time literals #2024-3-5 14:03:07#
 * (year-month-day hour:minute:second, leading zeros optional); TRUE and FALSE;
 * quoted date-time text, which is read as a date-time where it meets a
 * DATETIME column (its value in an INSERT, compared with it or assigned to
 * it). A date-time that names no moment (30 February, hour 25) is not one.
 * Table and column names match in any case. LIKE: % matches any run of
 * characters, _ one character, [abc], [a-z] and [!abc] one of a set, ASCII
 * letters in any case; write [%], [_] and [[] to match %, _ and [ literally
 * (LIKE ... ESCAPE '\' works too). Date-times are stored as the text
 * 'YYYY-MM-DD HH:MM:SS', so comparisons and ORDER BY are chronological;
 * booleans are stored as 1 and 0. A result column that is an expression over
 * a date-time column (MAX(StartTime), say) reads as a date-time when its
 * value has that form. A statement with an error fails and changes nothing.
 *
 * Ownership. Text and records passed in belong to the caller; the library
 * reads them during the call and keeps no pointer. Targets belong to the
 * caller and are written only on success. Nothing is allocated for the caller
 * to free.
 *
 * Failure. A null text or entry pointer does nothing and gives the failure
 * result. No error text or code leaves the library: every engine error becomes
 * the failure result of the export.
 */
#ifndef DVR_LEDGERLY_H
#define DVR_LEDGERLY_H

#include "dvr/login_params.h"
#include "dvr/status_records.h"
#include "dvr/types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Records the callers pass ------------------------------------------------ */

/* Kinds of DBAddRecord; only the low 8 bits of the kind argument count. */
#define DVR_LOG_LOGIN 1          /* LOG, Event "Login"; entry: device address text */
#define DVR_LOG_LOGOUT 2         /* LOG, Event "Logout"; entry: device address text */
#define DVR_LOG_RELOGIN 3        /* LOG, Event "Relogin"; entry: device address text */
#define DVR_LOG_RECORDING_1 4    /* RECORDLOG, RecEvent 1; entry: DvrRecordLogEntry */
#define DVR_LOG_RECORDING_2 5    /* RECORDLOG, RecEvent 2; entry: DvrRecordLogEntry */
#define DVR_LOG_RECORDING_3 6    /* RECORDLOG, RecEvent 3; entry: DvrRecordLogEntry */
#define DVR_LOG_ADDRESS_BOOK 7   /* addressbook; entry: DvrLoginParams (port, address, user, password) */
#define DVR_LOG_DOWNLOAD 8       /* downloadlog; entry: DvrDownloadLogEntry */
#define DVR_LOG_RECORDING_4 9    /* RECORDLOG, RecEvent 4; entry: DvrRecordLogEntry */
#define DVR_LOG_MISSING_OBJECT 10 /* MissObjlog (schema version 8 on); entry: DvrMissObjectEntry */

/* Text fields hold NUL-terminated text of at most their size minus one. The
 * file path at the end of an entry is read to its NUL whatever its length: a
 * caller with a longer path passes a larger block laid out the same way. */

typedef struct DvrRecordLogEntry {
  SYSTEMTIME startTime;        /* StartTime */
  char address[32];            /* IP */
  char filePath[DVR_PATH_SIZE]; /* FileURL: the recorded data file */
} DvrRecordLogEntry;

typedef struct DvrDownloadLogEntry {
  uint8_t reserved0[4];
  SYSTEMTIME logTime;          /* LogTime: when the download ran */
  SYSTEMTIME startTime;        /* StartTime of the downloaded recording */
  uint8_t reserved36[16];
  char address[32];            /* IP */
  char hostName[64];           /* HostName */
  char filePath[DVR_PATH_SIZE]; /* FileUrl: the downloaded file */
} DvrDownloadLogEntry;

/* Four numbers stored in the Locate text, separated by commas; entries are
 * separated by semicolons. */
typedef struct DvrLocateEntry {
  int32_t values[4];
} DvrLocateEntry;

typedef struct DvrMissObjectEntry {
  SYSTEMTIME logTime;           /* LogTime: when it was detected */
  int32_t locateCount;          /* entries at locates; 0 or less: none */
  const DvrLocateEntry* locates;
  char address[96];             /* IP */
  char filePath[DVR_PATH_SIZE]; /* FileUrl */
} DvrMissObjectEntry;

/* A recordtime row, added by DBAppendRecord. */
typedef struct DvrRecordTimeEntry {
  int32_t id;                  /* id */
  char address[32];            /* IP */
  uint8_t type;                /* type */
  uint8_t method;              /* method */
  SYSTEMTIME start;            /* starttime */
  SYSTEMTIME end;              /* endtime */
} DvrRecordTimeEntry;

/* ---- Lifecycle ------------------------------------------------------------------ */

/* Sets the database password for the next DBDllInitial. Returns 1, or 0 (the
 * setting unchanged) for NULL or empty text: the file is never unencrypted. */
DVR_EXPORT int DBSetPassword(const char* password);

/* Sets where the next DBDllInitial opens the log: on a database server that
 * many viewers share, named by a libpq connection string ("host=... dbname=...
 * user=..." or a postgresql:// URI; TLS as its sslmode asks). The password
 * comes from the string or libpq's usual sources (PGPASSWORD, the password
 * file) and is never logged or stored by the library. NULL or empty text
 * turns the setting off: the file again. Returns 1.
 * On the server (its schema made by `ledgerly-db create --server`) the
 * exports keep their promises with these differences: IDs are taken from the
 * server's LogID row in the commit of their records, so they stay unique and
 * dense across viewers; nothing is compacted at the start; DBRearrange runs
 * as one transaction that other viewers' logging waits for, and a full run
 * does not check recordings' files (the recordings of a fleet lie on many
 * PCs). A server that is away makes the calls fail; so does an answer that
 * takes longer than the build's time-out (30 s unless changed: a server that
 * stopped answering, or a lock held that long by another viewer's
 * maintenance run), whose statement the server may still carry out. The
 * next call connects again. LIKE takes a quoted pattern there. Every commit
 * waits for the server's disk. */
DVR_EXPORT int DBSetServer(const char* connectionString);

/* Opens the database folder + fileName (folder ends with '/'), compacting it
 * first when that reclaims enough (see Start and stop). 1 when ready or
 * already initialised (nothing else happens then); 0 when
 * the file did not open: missing, wrong password, not a database (the file is
 * left untouched). After 0 the library is initialised without a database:
 * statements fail and cursor exports report failure until DBDllClose. */
DVR_EXPORT int DBDllInitial(const char* folder, const char* fileName);

/* Writes the counters back and closes. Does nothing when not initialised. */
DVR_EXPORT void DBDllClose(void);

/* The schema version read from dbversion; 0 when not read or not initialised. */
DVR_EXPORT int DBGetVersion(void);

/* ---- Log records ---------------------------------------------------------------- */

/* Logs one record of the kind (DVR_LOG_...) with the next ID of its table and
 * writes the counter's new value to LogID, as one durable transaction (shared
 * with the records other threads log at the same moment). A kind outside
 * 1..10, kind 10 below schema version 8 or a NULL entry does nothing; an
 * insert that fails still uses up its ID. IDs are never handed out twice:
 * once a table's counter has given its largest ID (2147483647), records of
 * that table are refused and write nothing until DBRearrange renumbers it
 * (`ledgerly-db dump` shows such a counter). */
DVR_EXPORT void DBAddRecord(int kind, const void* entry);

/* Runs one statement (see Statements), followed by the flush write when flush
 * is non-zero, as one durable transaction. Errors are not reported. */
DVR_EXPORT void DBExecuteSQL(const char* statement, int flush);

/* Adds a row to the table open on the cursor (the caller opens recordtime)
 * when tableName is "recordtime" or a leading part of it in any case. Returns
 * 1 when the row was stored, otherwise 0; callers may ignore it. */
DVR_EXPORT int DBAppendRecord(const char* tableName, const DvrRecordTimeEntry* entry);

/* ---- Cursor ----------------------------------------------------------------------- */

/* Opens the cursor on a query. The number of rows (positioned on the first);
 * 0 for no rows; -1 when not ready or the query does not open (the cursor is
 * then closed). */
DVR_EXPORT int DBOpenTable(const char* query);

/* Column names match in any case. Each getter returns 1 when it read the
 * column of the current row and 0 otherwise (cursor closed or at its end, no
 * such column, a value of another type); the target is untouched on 0. */

/* A text value, copied whole with its NUL: the target must hold the longest
 * value of the column plus one byte. Null and non-text values give 0. */
DVR_EXPORT int DBGetStrItem(const char* column, char* target);
/* An integer; a null value gives 0, a boolean -1 (true) or 0. */
DVR_EXPORT int DBGetIntItem(const char* column, int32_t* target);
/* A boolean as 1 or 0; a null value gives 0. */
DVR_EXPORT int DBGetBoolItem(const char* column, uint8_t* target);
/* A date-time; milliseconds 0, day of week computed. Null gives 0. */
DVR_EXPORT int DBGetTimeItem(const char* column, SYSTEMTIME* target);

/* 1 when the cursor moved to the next row or from the last row to the end;
 * 0 at the end or when closed. */
DVR_EXPORT int DBMoveNext(void);

/* Closes the cursor; a pending add or edit is abandoned. */
DVR_EXPORT void DBCloseTable(void);

/* Empties the table. 0 when not initialised or tableName is NULL; otherwise 1,
 * whether or not it worked. A name that is not letters, digits and
 * underscores only runs nothing. */
DVR_EXPORT int DBDeleteAllRecords(const char* tableName);

/* Begin and commit a host transaction (see Durability). Errors are swallowed. */
DVR_EXPORT void DBBeginTransaction(void);
DVR_EXPORT void DBCommitTransaction(void);

/* ---- Maintenance and play positions ---------------------------------------------------- */

/* Trims LOG to its newest 1000 rows and renumbers the IDs of LOG and
 * addressbook 1, 2, 3...; when full is non-zero also RECORDLOG, downloadlog and
 * MissObjlog, checks every RECORDLOG row against its file (a missing file
 * drops the row; a file below 1024 bytes is deleted with its .idx file and
 * row; a row without a valid StartTime gets the file's creation time) and
 * stores the time of the run. Full run: 1 when the time was stored, else 0;
 * partial run: 0. It reads each table as it goes, in batches (see
 * Durability), so that records are logged meanwhile; those keep their IDs,
 * and the counters stay above them. */
DVR_EXPORT int DBRearrange(int full);

/* The time of the last full run: 1 when ArrangeTime has a row (all zeros when
 * it holds no date-time), else 0. */
DVR_EXPORT int DBGetArrangeTime(SYSTEMTIME* target);

/* Stores the play position of the device whose name begins with deviceName
 * (matched literally; an empty name matches only the empty name), adding a
 * row when there is none. Schema version 4 on; milliseconds and day of week
 * are not stored; an invalid date-time stores nothing. */
DVR_EXPORT void DBSetPlayPos(const char* deviceName, SYSTEMTIME position);

/* 1 when a valid position of a device whose name begins with deviceName (an
 * empty name: only the empty name) was found and stored in target; else 0.
 * Schema version 4 on. */
DVR_EXPORT int DBGetPlayPos(const char* deviceName, SYSTEMTIME* target);

/* Signatures of the exports that other libraries resolve by name. */
typedef void (*DvrDBAddRecordFn)(int kind, const void* entry);
typedef void (*DvrDBExecuteSQLFn)(const char* statement, int flush);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* DVR_LEDGERLY_H */
