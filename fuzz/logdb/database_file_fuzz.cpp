// A log database file the library did not write: foreign bytes, or a file of
// the installation's schema (of any version) that other statements changed
// (tables dropped or made over, values of other types, rows of any size) and
// that may then be damaged byte by byte. DBDllInitial must open it or refuse
// it, and every table must read through the cursor by the rules of the
// header: a row count of -1 or more, getters that answer 1 or 0 and leave
// a text ending inside the room it had, as many moves as rows.
//
// Input: byte 0 bits 0-1 what the file is (0 the bytes after byte 0 as they
// are, else a file of schema version 1 + byte 1 % 8); byte 2 the number of
// damaged bytes (% 8), then for each a 24-bit offset and the byte to XOR;
// then statements separated by NUL bytes, run on the file before it is
// damaged (a failing one is skipped).
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/testing/temp_folder.h"
#include "dvr/ledgerly.h"
#include "fuzz/common/fuzz_file.h"
#include "logdb/schema/schema.h"
#include "logdb/store/database_file.h"

namespace {

using dvr::fuzzing::Require;

constexpr const char* kPassword = "pelmix";
constexpr const char* kFileName = "DvrData.mdb";
// The longest text or blob a statement may make, and the most steps a
// statement may take: a row never outgrows the reader's room, and no input
// builds a table for minutes.
constexpr int kMostValueBytes = 1 << 16;
constexpr int kMostSteps = 2'000'000;

const char* const kQueries[] = {
    "SELECT * FROM LOG", "SELECT * FROM RECORDLOG", "SELECT * FROM downloadlog", "SELECT * FROM addressbook",
    "SELECT * FROM MissObjlog", "SELECT * FROM recordtime", "SELECT * FROM playback", "SELECT * FROM LogID",
    "SELECT * FROM FlushBuffer", "SELECT * FROM dbversion", "SELECT * FROM ArrangeTime",
    "select * from RecordLog where StartTime >= #2023-12-31# and ErrorMark = false order by StartTime",
    "SELECT * FROM LOG WHERE Event LIKE '%a%' ORDER BY ID DESC",
};

const char* const kColumns[] = {
    "ID", "LogTime", "Event", "IP", "StartTime", "EndTime", "RecEvent", "FileURL", "ErrorMark", "HostName",
    "Reserve", "Error", "ErrorFile", "IpAddress", "Port", "UserName", "Password", "Locate", "type", "method",
    "endtime", "devname", "playpos", "EventLogID", "RecordLogID", "DownLoadLogID", "AddressBookID",
    "MissObjectID", "Buffer", "version", "LastArrangeTime", "NoSuchColumn",
};

// The bytes of a fresh file of the schema version (1 up to the current one),
// each made the first time it is asked for.
const std::string& SchemaFile(int version) {
  static const dvr::testing::TempFolder folder;
  static std::string made[ledgerly::kCurrentSchemaVersion + 1];
  std::string& file = made[version];
  if (file.empty()) {
    const std::string path = folder.Path("v" + std::to_string(version));
    Require(ledgerly::CreateDatabase(path, kPassword, version), "a schema file is made");
    file = dvr::testing::ReadFile(path);
  }
  return file;
}

int StopLongStatement(void* steps) { return ++*static_cast<int*>(steps) > kMostSteps / 1000; }

// The statements change this file only: no other file is attached, no
// setting of the connection (its key among them) is changed.
int OnlyThisFile(void*, int action, const char*, const char*, const char*, const char*) {
  return action == SQLITE_ATTACH || action == SQLITE_DETACH || action == SQLITE_PRAGMA ? SQLITE_DENY : SQLITE_OK;
}

// VACUUM INTO writes a file of any name, and no authorizer sees it.
bool Vacuums(std::string_view statement) {
  std::string lower(statement);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find("vacuum") != std::string::npos;
}

void RunStatements(const std::string& path, std::string_view statements) {
  ledgerly::DatabaseHandle db = ledgerly::OpenDatabaseFile(path, kPassword, ledgerly::OpenMode::kExisting);
  Require(db != nullptr, "a schema file opens");
  sqlite3_limit(db.get(), SQLITE_LIMIT_LENGTH, kMostValueBytes);
  sqlite3_set_authorizer(db.get(), OnlyThisFile, nullptr);
  while (!statements.empty()) {
    const size_t end = statements.find('\0');
    const std::string statement(statements.substr(0, end));
    statements.remove_prefix(end == std::string_view::npos ? statements.size() : end + 1);
    if (Vacuums(statement)) continue;
    int steps = 0;
    sqlite3_progress_handler(db.get(), 1000, StopLongStatement, &steps);
    sqlite3_exec(db.get(), statement.c_str(), nullptr, nullptr, nullptr);
  }
  // Whatever a statement left open is rolled back: the file is what was committed.
  sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Damage(const std::string& path, const uint8_t* edits, size_t count) {
  std::string bytes = dvr::testing::ReadFile(path);
  if (bytes.empty()) return;
  for (size_t k = 0; k < count; ++k) {
    const uint8_t* edit = edits + 4 * k;
    const size_t offset = (edit[0] | (edit[1] << 8) | (edit[2] << 16)) % bytes.size();
    bytes[offset] = static_cast<char>(bytes[offset] ^ edit[3]);
  }
  dvr::testing::WriteFile(path, bytes);
}

void ReadEveryTable() {
  static std::vector<char> text(kMostValueBytes + 2);
  for (const char* query : kQueries) {
    const int rows = DBOpenTable(query);
    Require(rows >= -1, "a row count is -1 or more");
    if (rows <= 0) continue;
    for (int row = 0; row < rows; ++row) {
      for (const char* column : kColumns) {
        text.back() = 0x7E;
        const int gotText = DBGetStrItem(column, text.data());
        Require(gotText == 0 || gotText == 1, "a getter answers 1 or 0");
        if (gotText == 1) {
          Require(std::memchr(text.data(), 0, text.size() - 1) != nullptr && text.back() == 0x7E,
                  "a text ends inside the room for the longest value");
        }
        int32_t number = 0;
        uint8_t flag = 0;
        SYSTEMTIME time{};
        const int gotNumber = DBGetIntItem(column, &number);
        const int gotFlag = DBGetBoolItem(column, &flag);
        Require((gotNumber == 0 || gotNumber == 1) && (gotFlag == 0 || gotFlag == 1), "a getter answers 1 or 0");
        if (DBGetTimeItem(column, &time) == 1) {
          Require(time.wMonth >= 1 && time.wMonth <= 12 && time.wDay >= 1 && time.wDay <= 31 && time.wDayOfWeek <= 6,
                  "a date-time read is a date");
        }
      }
      Require(DBMoveNext() == 1, "every row but the end moves on");
    }
    Require(DBMoveNext() == 0, "the end moves no further");
    DBCloseTable();
  }
  SYSTEMTIME time{};
  DBGetArrangeTime(&time);
  DBGetPlayPos("", &time);
  DBGetVersion();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const dvr::testing::TempFolder& folder = dvr::fuzzing::Folder();
  const std::string path = folder.Path(kFileName);
  for (const char* suffix : {"-wal", "-shm"}) ::unlink((path + suffix).c_str());

  if ((data[0] & 3) == 0) {
    dvr::fuzzing::WriteInput(kFileName, {data + 1, size - 1});
  } else {
    dvr::testing::WriteFile(path, SchemaFile(1 + data[1] % ledgerly::kCurrentSchemaVersion));
    const size_t edits = std::min<size_t>(data[2] % 8, (size - 3) / 4);
    const uint8_t* statements = data + 3 + 4 * edits;
    RunStatements(path, {reinterpret_cast<const char*>(statements), size - 3 - 4 * edits});
    Damage(path, data + 3, edits);
  }

  DBSetPassword(kPassword);
  DBDllInitial(folder.Path("").c_str(), kFileName);
  ReadEveryTable();
  DBDllClose();
  return 0;
}
