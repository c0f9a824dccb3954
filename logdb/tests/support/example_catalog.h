// A catalog of two tables as the schema has them, for translating statements
// without a database (the dialect tests and the dialect fuzz target).
#pragma once

#include "logdb/sql/column_catalog.h"

namespace ledgerly::testing {

inline const ColumnCatalog& ExampleCatalog() {
  static const ColumnCatalog catalog = [] {
    ColumnCatalog made;
    made.AddTable("LOG", {{"ID", ColumnType::kInteger},
                          {"LogTime", ColumnType::kDateTime},
                          {"Event", ColumnType::kText},
                          {"IP", ColumnType::kText}});
    made.AddTable("RECORDLOG", {{"ID", ColumnType::kInteger},
                                {"StartTime", ColumnType::kDateTime},
                                {"FileURL", ColumnType::kText},
                                {"ErrorMark", ColumnType::kBoolean}});
    return made;
  }();
  return catalog;
}

}  // namespace ledgerly::testing
