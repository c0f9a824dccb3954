#include "sql/column_catalog.h"

#include "sql/ascii.h"

namespace ledgerly {

ColumnType ColumnTypeFromDeclaration(std::string_view declared) {
  if (EqualsIgnoreCase(declared, "INTEGER") || EqualsIgnoreCase(declared, "INT")) return ColumnType::kInteger;
  if (EqualsIgnoreCase(declared, "TEXT")) return ColumnType::kText;
  if (EqualsIgnoreCase(declared, "DATETIME")) return ColumnType::kDateTime;
  if (EqualsIgnoreCase(declared, "BOOLEAN")) return ColumnType::kBoolean;
  return ColumnType::kOther;
}

void ColumnCatalog::AddTable(std::string_view table, std::vector<CatalogColumn> columns) {
  tables_[LowerAscii(table)] = std::move(columns);
}

bool ColumnCatalog::HasTable(std::string_view table) const { return tables_.contains(LowerAscii(table)); }

const std::vector<CatalogColumn>& ColumnCatalog::ColumnsOf(std::string_view table) const {
  static const std::vector<CatalogColumn> kNone;
  auto found = tables_.find(LowerAscii(table));
  return found == tables_.end() ? kNone : found->second;
}

bool ColumnCatalog::IsDateTimeColumn(const std::vector<std::string>& tables, std::string_view column) const {
  for (const std::string& table : tables) {
    for (const CatalogColumn& candidate : ColumnsOf(table)) {
      if (candidate.type == ColumnType::kDateTime && EqualsIgnoreCase(candidate.name, column)) return true;
    }
  }
  return false;
}

}  // namespace ledgerly
