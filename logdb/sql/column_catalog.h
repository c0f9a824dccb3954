// What the dialect translator and the cursor need to know of the schema: the
// tables and the declared type of each column. Names match without regard to
// the case of ASCII letters, as table and column names do in statements.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ledgerly {

enum class ColumnType { kInteger, kText, kDateTime, kBoolean, kOther };

// INTEGER (or INT), TEXT, DATETIME, BOOLEAN in any case; anything else is kOther.
ColumnType ColumnTypeFromDeclaration(std::string_view declared);

struct CatalogColumn {
  std::string name;
  ColumnType type;
};

class ColumnCatalog {
 public:
  void AddTable(std::string_view table, std::vector<CatalogColumn> columns);

  bool HasTable(std::string_view table) const;
  // The names of the tables, in lower case and in that order.
  std::vector<std::string> Tables() const;
  // The table's columns in their order; empty for an unknown table.
  std::span<const CatalogColumn> ColumnsOf(std::string_view table) const;
  // True when one of the tables has a DATETIME column of that name.
  bool IsDateTimeColumn(const std::vector<std::string>& tables, std::string_view column) const;

 private:
  // Keyed by the table name in lower case.
  std::map<std::string, std::vector<CatalogColumn>, std::less<>> tables_;
};

}  // namespace ledgerly
