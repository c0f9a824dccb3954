// The tables and declared column types the translator and the cursor consult.
#include "logdb/sql/column_catalog.h"

#include "common/ascii.h"

namespace ledgerly {

using dvr::EqualsIgnoringCase;
using dvr::LowerAscii;

// Keeps the declared column types of each table and answers lookups that ignore ASCII case.
// AddTable stores a table under its lower-cased name, and the lookups by table lower-case theirs
// the same way, while column names keep their spelling and are folded when compared.
ColumnType ColumnTypeFromDeclaration(std::string_view declared) {
  if (EqualsIgnoringCase(declared, "INTEGER") || EqualsIgnoringCase(declared, "INT")) return ColumnType::kInteger;
  if (EqualsIgnoringCase(declared, "TEXT")) return ColumnType::kText;
  if (EqualsIgnoringCase(declared, "DATETIME")) return ColumnType::kDateTime;
  if (EqualsIgnoringCase(declared, "BOOLEAN")) return ColumnType::kBoolean;
  return ColumnType::kOther;
}

void ColumnCatalog::AddTable(std::string_view table, std::vector<CatalogColumn> columns) {
  // Adding a table again, in whatever case, replaces its columns, which ends any span ColumnsOf
  // gave out for it.
  tables_[LowerAscii(table)] = std::move(columns);
}

bool ColumnCatalog::HasTable(std::string_view table) const { return tables_.contains(LowerAscii(table)); }

std::vector<std::string> ColumnCatalog::Tables() const {
  std::vector<std::string> names;
  for (const auto& [name, columns] : tables_) names.push_back(name);
  return names;
}

std::span<const CatalogColumn> ColumnCatalog::ColumnsOf(std::string_view table) const {
  auto found = tables_.find(LowerAscii(table));
  if (found == tables_.end()) return {};
  return found->second;
}

bool ColumnCatalog::IsDateTimeColumn(const std::vector<std::string>& tables, std::string_view column) const {
  for (const std::string& table : tables) {
    // An unknown table gives an empty span and so counts as having no such column.
    for (const CatalogColumn& candidate : ColumnsOf(table)) {
      if (candidate.type == ColumnType::kDateTime && EqualsIgnoringCase(candidate.name, column)) return true;
    }
  }
  return false;
}

}  // namespace ledgerly
