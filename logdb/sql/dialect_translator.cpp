// The rewrites of the dialect into the SQL the database runs.
#include "logdb/sql/dialect_translator.h"

#include <vector>

#include "common/ascii.h"
#include "logdb/sql/date_time_text.h"
#include "logdb/sql/like_pattern.h"
#include "logdb/sql/sql_literals.h"
#include "logdb/sql/sql_tokenizer.h"

namespace ledgerly {
namespace {

constexpr std::string_view kComparisons[] = {"=", "==", "<>", "!=", "<", "<=", ">", ">="};
// Words that end the table of a single-table SELECT when they follow it.
constexpr std::string_view kClauseWords[] = {"WHERE",     "ORDER", "LIMIT", "GROUP", "HAVING",  "UNION", "EXCEPT",
                                             "INTERSECT", "JOIN",  "INNER", "LEFT",  "RIGHT",   "CROSS", "NATURAL",
                                             "FULL",      "OUTER", "ON",    "USING", "INDEXED", "NOT"};

// Works on the significant tokens (everything but white space and comments)
// of one statement; each may be given replacement text.
class Translator {
 public:
  Translator(std::vector<Token> tokens, const ColumnCatalog& catalog, SqlTarget target)
      : tokens_(std::move(tokens)), replacements_(tokens_.size()), catalog_(catalog), target_(target) {
    for (size_t i = 0; i < tokens_.size(); ++i) {
      if (tokens_[i].kind != TokenKind::kSpace) significant_.push_back(i);
    }
  }

  std::optional<Translation> Run() {
    if (!KeepOneStatement() || !RewriteDateLiterals()) return std::nullopt;
    CollectTables();
    RewriteBooleans();
    RewriteDeleteStar();
    RewriteInsertValues();
    RewriteComparedValues();
    if (target_ == SqlTarget::kServer && !RewriteForServer()) return std::nullopt;

    Translation result;
    result.sql = Assemble();
    result.changesSchema = IsWord(0, "CREATE") || IsWord(0, "ALTER") || IsWord(0, "DROP");
    if (IsWord(0, "SELECT") || IsWord(0, "WITH") || IsWord(0, "VALUES")) {
      // The server wants a name for the counted subquery; the file's engine takes one too.
      result.countSql = "SELECT count(*) FROM (" + AssembleWithoutOrdering() + ")";
      if (target_ == SqlTarget::kServer) result.countSql += " AS counted";
    }
    result.dateTimeExpressions = DateTimeExpressions();
    if (std::optional<size_t> table = SingleTableOfSelect()) {
      result.singleTable = UnquoteName(Sig(*table));
      std::string& selectText = replacements_[significant_[0]].emplace(Sig(0).text);
      selectText += " _rowid_,";
      result.sqlWithRowIdentity = Assemble();
    }
    return result;
  }

 private:
  size_t Count() const { return significant_.size(); }
  const Token& Sig(size_t i) const { return tokens_[significant_[i]]; }
  bool IsKind(size_t i, TokenKind kind) const { return i < Count() && Sig(i).kind == kind; }
  bool IsWord(size_t i, std::string_view word) const {
    return IsKind(i, TokenKind::kWord) && dvr::EqualsIgnoringCase(Sig(i).text, word);
  }
  bool IsSymbol(size_t i, std::string_view symbol) const {
    return IsKind(i, TokenKind::kSymbol) && Sig(i).text == symbol;
  }
  bool IsName(size_t i) const { return IsKind(i, TokenKind::kWord) || IsKind(i, TokenKind::kQuotedName); }
  bool IsComparison(size_t i) const {
    for (std::string_view op : kComparisons) {
      if (IsSymbol(i, op)) return true;
    }
    return false;
  }
  void Replace(size_t i, std::string text) { replacements_[significant_[i]] = std::move(text); }

  bool RewriteForServer() {
    if ((IsWord(0, "CREATE") || IsWord(0, "ALTER")) && IsWord(1, "TABLE")) {
      for (size_t i = 2; i < Count(); ++i) {
        if (IsWord(i, "INTEGER") || IsWord(i, "INT")) Replace(i, "bigint");
        if (IsWord(i, "DATETIME")) Replace(i, "ledgerly_datetime");
        if (IsWord(i, "BOOLEAN")) Replace(i, "ledgerly_boolean");
      }
      // CREATE TABLE name (columns): the identity goes before the last bracket.
      const size_t open = IsWord(2, "IF") ? 6 : 3;
      if (IsWord(0, "CREATE") && IsSymbol(open, "(") && SkipBrackets(open) == Count()) {
        Replace(Count() - 1, ", _rowid_ bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY)");
      }
    }
    for (size_t i = 0; i < Count(); ++i) {
      if (IsKind(i, TokenKind::kQuotedName)) Replace(i, QuoteServerName(UnquoteName(Sig(i))));
      if (IsSymbol(i, "==")) Replace(i, "=");
      if (IsWord(i, "LIKE") && !RewriteLike(i)) return false;
    }
    return true;
  }

  // [NOT] LIKE 'pattern' [ESCAPE 'c'] at i: the server's ~* (or !~*) with the
  // pattern as a regular expression.
  bool RewriteLike(size_t i) {
    if (!IsKind(i + 1, TokenKind::kString)) return false;
    std::optional<char> escape;
    if (IsWord(i + 2, "ESCAPE")) {
      if (!IsKind(i + 3, TokenKind::kString)) return false;
      const std::string escapeText = UnquoteString(Sig(i + 3).text);
      if (escapeText.size() != 1) return false;
      escape = escapeText[0];
      Replace(i + 2, "");
      Replace(i + 3, "");
    }
    const bool negated = i > 0 && IsWord(i - 1, "NOT");
    if (negated) Replace(i - 1, "");
    Replace(i, negated ? "!~*" : "~*");
    std::string regex = "'";
    for (char c : LikeAsServerRegex(UnquoteString(Sig(i + 1).text), escape)) {
      regex += c;
      if (c == '\'') regex += '\'';
    }
    Replace(i + 1, regex + "'");
    return true;
  }

  // Everything after a semicolon must be more semicolons.
  bool KeepOneStatement() {
    for (size_t i = 0; i < Count(); ++i) {
      if (!IsSymbol(i, ";")) continue;
      for (size_t j = i; j < Count(); ++j) {
        if (!IsSymbol(j, ";")) return false;
      }
      significant_.resize(i);
      break;
    }
    return Count() > 0;
  }

  bool RewriteDateLiterals() {
    for (size_t i = 0; i < Count(); ++i) {
      if (!IsKind(i, TokenKind::kDateLiteral)) continue;
      std::string_view inside = Sig(i).text.substr(1, Sig(i).text.size() - 2);
      std::optional<DateTime> value = ParseDateTimeText(inside);
      if (!value) return false;
      Replace(i, Quoted(*value));
    }
    return true;
  }

  static std::string Quoted(const DateTime& value) {
    std::string quoted = "'";
    quoted += FormatCanonical(value).data();
    quoted += '\'';
    return quoted;
  }

  // Canonical text for a quoted date-time at i; other text stays as written.
  void CanonicaliseString(size_t i) {
    if (!IsKind(i, TokenKind::kString)) return;
    if (std::optional<DateTime> value = ParseDateTimeText(UnquoteString(Sig(i).text))) Replace(i, Quoted(*value));
  }

  void CollectTables() {
    for (size_t i = 0; i < Count(); ++i) {
      if (!IsName(i)) continue;
      std::string name = UnquoteName(Sig(i));
      if (catalog_.HasTable(name)) tables_.push_back(std::move(name));
    }
  }

  void RewriteBooleans() {
    for (size_t i = 0; i < Count(); ++i) {
      if (i > 0 && IsSymbol(i - 1, ".")) continue;
      if (IsWord(i, "TRUE")) Replace(i, "1");
      if (IsWord(i, "FALSE")) Replace(i, "0");
    }
  }

  void RewriteDeleteStar() {
    if (IsWord(0, "DELETE") && IsSymbol(1, "*") && IsWord(2, "FROM")) Replace(1, "");
  }

  // A column reference at i (a name, or the last part of a qualified name
  // starting at i) of a DATETIME column of a table the statement names.
  bool IsDateTimeColumnAt(size_t i) const {
    while (IsName(i) && IsSymbol(i + 1, ".") && IsName(i + 2)) i += 2;
    return IsName(i) && catalog_.IsDateTimeColumn(tables_, UnquoteName(Sig(i)));
  }
  // The same for a reference that ends at i.
  bool IsDateTimeColumnEndingAt(size_t i) const {
    return IsName(i) && catalog_.IsDateTimeColumn(tables_, UnquoteName(Sig(i)));
  }

  // Index just past the bracketed run opening at i ("(" ... ")"), or Count().
  size_t SkipBrackets(size_t i) const {
    int depth = 0;
    for (; i < Count(); ++i) {
      if (IsSymbol(i, "(")) ++depth;
      if (IsSymbol(i, ")") && --depth == 0) return i + 1;
    }
    return Count();
  }

  // The items of the bracketed list opening at open, as [first, last) ranges.
  std::vector<std::pair<size_t, size_t>> ListItems(size_t open) const {
    std::vector<std::pair<size_t, size_t>> items;
    const size_t close = SkipBrackets(open) - 1;
    size_t itemStart = open + 1;
    for (size_t i = open + 1; i < close && i < Count(); ++i) {
      if (IsSymbol(i, "(")) {
        i = SkipBrackets(i) - 1;
      } else if (IsSymbol(i, ",")) {
        items.emplace_back(itemStart, i);
        itemStart = i + 1;
      }
    }
    if (itemStart <= close && close < Count()) items.emplace_back(itemStart, close);
    return items;
  }

  // INSERT [OR x] INTO t [(columns)] VALUES (values)[, (values)...]
  void RewriteInsertValues() {
    if (!IsWord(0, "INSERT") && !IsWord(0, "REPLACE")) return;
    size_t i = 1;
    while (i < Count() && !IsWord(i, "INTO")) ++i;
    size_t table = i + 1;
    size_t next = table + 1;
    while (IsSymbol(next, ".") && IsName(next + 1)) {
      table = next + 1;
      next = table + 1;
    }
    if (!IsName(table)) return;
    const std::string tableName = UnquoteName(Sig(table));

    std::vector<std::string> columns;
    if (IsSymbol(next, "(")) {
      for (auto [first, last] : ListItems(next)) {
        if (last != first + 1 || !IsName(first)) return;
        columns.push_back(UnquoteName(Sig(first)));
      }
      next = SkipBrackets(next);
    } else {
      for (const CatalogColumn& column : catalog_.ColumnsOf(tableName)) columns.push_back(column.name);
    }
    if (!IsWord(next, "VALUES")) return;

    for (size_t row = next + 1; IsSymbol(row, "(");) {
      std::vector<std::pair<size_t, size_t>> values = ListItems(row);
      for (size_t k = 0; k < values.size() && k < columns.size(); ++k) {
        if (values[k].second == values[k].first + 1 && catalog_.IsDateTimeColumn({tableName}, columns[k])) {
          CanonicaliseString(values[k].first);
        }
      }
      row = SkipBrackets(row);
      if (!IsSymbol(row, ",")) break;
      ++row;
    }
  }

  // column op 'text', 'text' op column, column [NOT] BETWEEN 'a' AND 'b',
  // column [NOT] IN ('a', 'b'). An assignment in UPDATE ... SET is column = 'text'.
  void RewriteComparedValues() {
    for (size_t i = 0; i < Count(); ++i) {
      if (IsKind(i, TokenKind::kString)) {
        const bool afterColumn = i >= 2 && IsComparison(i - 1) && IsDateTimeColumnEndingAt(i - 2);
        const bool beforeColumn = IsComparison(i + 1) && IsDateTimeColumnAt(i + 2);
        if (afterColumn || beforeColumn) CanonicaliseString(i);
      }
      if (IsWord(i, "BETWEEN") && IsDateTimeColumnEndingAt(ColumnBefore(i))) {
        CanonicaliseString(i + 1);
        if (IsWord(i + 2, "AND")) CanonicaliseString(i + 3);
      }
      if (IsWord(i, "IN") && IsSymbol(i + 1, "(") && IsDateTimeColumnEndingAt(ColumnBefore(i))) {
        for (auto [first, last] : ListItems(i + 1)) {
          if (last == first + 1) CanonicaliseString(first);
        }
      }
    }
  }

  // The column of "column [NOT] BETWEEN/IN" whose keyword is at i.
  size_t ColumnBefore(size_t i) const {
    if (i >= 1 && IsWord(i - 1, "NOT")) return i >= 2 ? i - 2 : Count();
    return i >= 1 ? i - 1 : Count();
  }

  bool IsClauseWord(size_t i) const {
    for (std::string_view word : kClauseWords) {
      if (IsWord(i, word)) return true;
    }
    return false;
  }

  // SELECT columns FROM t [[AS] alias] [WHERE ...] [ORDER BY ...] [LIMIT ...]
  std::optional<size_t> SingleTableOfSelect() const {
    if (!IsWord(0, "SELECT") || IsWord(1, "DISTINCT") || IsWord(1, "ALL")) return std::nullopt;
    size_t from = 1;
    while (from < Count() && !IsWord(from, "FROM")) {
      from = IsSymbol(from, "(") ? SkipBrackets(from) : from + 1;
    }
    size_t table = from + 1;
    if (!IsName(table)) return std::nullopt;
    size_t next = table + 1;
    if (IsSymbol(next, ".") && IsName(next + 1)) {
      table = next + 1;
      next = table + 1;
    }
    if (IsWord(next, "AS")) {
      next += 2;
    } else if (IsName(next) && !IsClauseWord(next)) {
      ++next;
    }
    if (next < Count() && !IsWord(next, "WHERE") && !IsWord(next, "ORDER") && !IsWord(next, "LIMIT")) {
      return std::nullopt;
    }
    for (size_t i = next; i < Count();) {
      if (IsWord(i, "UNION") || IsWord(i, "EXCEPT") || IsWord(i, "INTERSECT") || IsWord(i, "GROUP") ||
          IsWord(i, "HAVING")) {
        return std::nullopt;
      }
      i = IsSymbol(i, "(") ? SkipBrackets(i) : i + 1;
    }
    return table;
  }

  // The index of the significant token closing the bracketed run opening at
  // i, or of the token at i itself when it opens none.
  size_t SkipAt(size_t i) const { return IsSymbol(i, "(") ? SkipBrackets(i) - 1 : i; }

  // The statement without its outermost ORDER BY clause (any LIMIT stays),
  // and without a trailing semicolon.
  std::string AssembleWithoutOrdering() const {
    size_t orderStart = Count();
    size_t orderEnd = Count();
    for (size_t i = 0; i < Count(); i = SkipAt(i) + 1) {
      if (IsWord(i, "ORDER") && IsWord(i + 1, "BY")) {
        orderStart = i;
        orderEnd = Count();
      } else if (orderStart < Count() && orderEnd == Count() && IsWord(i, "LIMIT")) {
        orderEnd = i;
      }
    }
    std::string text = AssembleSignificant(0, orderStart);
    if (orderEnd < Count()) {
      text += ' ';
      text += AssembleSignificant(orderEnd, Count());
    }
    return text;
  }

  // The text from significant token first to last (excluded), the white
  // space between them included.
  std::string AssembleSignificant(size_t first, size_t last) const {
    std::string text;
    if (first >= last) return text;
    for (size_t t = significant_[first]; t <= significant_[last - 1]; ++t) {
      text += replacements_[t] ? *replacements_[t] : std::string(tokens_[t].text);
    }
    return text;
  }

  // SELECT [DISTINCT | ALL] item, item, ... [FROM ...]: for each result
  // column, whether it is an expression naming a DATETIME column.
  std::vector<bool> DateTimeExpressions() const {
    if (!IsWord(0, "SELECT")) return {};
    const size_t first = IsWord(1, "DISTINCT") || IsWord(1, "ALL") ? 2 : 1;
    std::vector<bool> flags;
    size_t itemStart = first;
    for (size_t i = first; i <= Count(); i = SkipAt(i) + 1) {
      const bool ends = i == Count() || IsWord(i, "FROM");
      if (!ends && !IsSymbol(i, ",")) continue;
      if (!AddItemFlags(itemStart, i, flags)) return {};
      if (ends) break;
      itemStart = i + 1;
    }
    return flags;
  }

  bool AddItemFlags(size_t first, size_t last, std::vector<bool>& flags) const {
    const bool star = (last == first + 1 && IsSymbol(first, "*")) ||
                      (last == first + 3 && IsName(first) && IsSymbol(first + 1, ".") && IsSymbol(first + 2, "*"));
    if (star) {
      // A * stands for the plain columns of the one table, which have their
      // declared types; over more tables the count is not known here.
      const std::optional<size_t> table = SingleTableOfSelect();
      if (!table) return false;
      flags.insert(flags.end(), catalog_.ColumnsOf(UnquoteName(Sig(*table))).size(), false);
      return true;
    }
    bool dateTime = false;
    for (size_t i = first; i < last && !dateTime; ++i) {
      dateTime = IsName(i) && !IsSymbol(i + 1, "(") && catalog_.IsDateTimeColumn(tables_, UnquoteName(Sig(i)));
    }
    flags.push_back(dateTime);
    return true;
  }

  std::string Assemble() const {
    std::string text;
    for (size_t i = 0; i < tokens_.size(); ++i) {
      if (replacements_[i]) {
        text += *replacements_[i];
      } else {
        text += tokens_[i].text;
      }
    }
    return text;
  }

  std::vector<Token> tokens_;
  std::vector<std::optional<std::string>> replacements_;
  std::vector<size_t> significant_;
  const ColumnCatalog& catalog_;
  const SqlTarget target_;
  std::vector<std::string> tables_;  // the catalog's tables that the statement names
};

}  // namespace

std::optional<Translation> TranslateStatement(std::string_view statement, const ColumnCatalog& catalog,
                                              SqlTarget target) {
  std::optional<std::vector<Token>> tokens = Tokenize(statement);
  if (!tokens) return std::nullopt;
  return Translator(std::move(*tokens), catalog, target).Run();
}

}  // namespace ledgerly
