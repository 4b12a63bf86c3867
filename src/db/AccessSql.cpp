/*
 * Rewrites Access SQL for SQLite on a copy of the statement cut into pieces. Split does the
 * cutting; ForSqlite cuts the statement off at its ending ";", moves a leading TOP n into a
 * trailing LIMIT, replaces @@IDENTITY, and joins the pieces again. Because quoted and bracketed
 * text each form a single piece, keyword tests never match inside literals or names.
 */
#include "db/AccessSql.h"

#include <cctype>
#include <vector>

namespace velmora {
namespace {

bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool IsBlank(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Only the text side is folded to upper case, so word must already be upper case.
bool SameWord(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != word[i]) return false;
  }
  return true;
}

// The statement cut into pieces: quoted or bracketed text kept whole, words, and single
// characters (blanks included), so that rewriting never reaches inside a literal.
struct Piece {
  enum class Kind { Word, Quoted, Other } kind;
  std::string_view text;
};

std::vector<Piece> Split(std::string_view sql) {
  std::vector<Piece> pieces;
  size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    size_t end = i + 1;
    Piece::Kind kind = Piece::Kind::Other;
    // An unclosed quote or bracket runs to the end of the statement as one piece. Brackets have no
    // doubled form: in "[a]]" the name ends at the first "]".
    if (c == '\'' || c == '"' || c == '[' || c == '`') {
      const char close = c == '[' ? ']' : c;
      kind = Piece::Kind::Quoted;
      while (end < sql.size()) {
        if (sql[end++] != close) continue;
        // A doubled quote stands for one and stays inside the literal.
        if (close != ']' && end < sql.size() && sql[end] == close) {
          ++end;
          continue;
        }
        break;
      }
    } else if (IsWordChar(c) || (c == '@' && i + 1 < sql.size() && sql[i + 1] == '@')) {
      kind = Piece::Kind::Word;
      end = c == '@' ? i + 2 : i;
      while (end < sql.size() && IsWordChar(sql[end])) ++end;
    }
    pieces.push_back({kind, sql.substr(i, end - i)});
    i = end;
  }
  return pieces;
}

// The index of the next piece that is not blank, from `i` on.
size_t NextSolid(const std::vector<Piece>& pieces, size_t i) {
  while (i < pieces.size() && pieces[i].kind == Piece::Kind::Other && pieces[i].text.size() == 1 &&
         IsBlank(pieces[i].text[0])) {
    ++i;
  }
  return i;
}

bool IsDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> AccessSql::ForSqlite(std::string_view statement) {
  std::vector<Piece> pieces = Split(statement);
  // One statement: a ";" may only end it.
  size_t end = pieces.size();
  // A ";" inside quotes belongs to a quoted piece and is never found here. After the first bare
  // ";" only more ";" or blanks may follow: "SELECT 1; " passes, while "SELECT 1; SELECT 2" gives
  // nothing. The ";" itself is cut off.
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].kind != Piece::Kind::Other || pieces[i].text != ";") continue;
    for (size_t j = i + 1; j < pieces.size(); ++j) {
      if (pieces[j].text != ";" && (pieces[j].text.size() != 1 || !IsBlank(pieces[j].text[0]))) {
        return std::nullopt;
      }
    }
    end = i;
    break;
  }
  pieces.resize(end);

  std::string limit;
  size_t first = NextSolid(pieces, 0);
  if (first < end && SameWord(pieces[first].text, "SELECT")) {
    size_t top = NextSolid(pieces, first + 1);
    if (top < end &&
        (SameWord(pieces[top].text, "DISTINCT") || SameWord(pieces[top].text, "ALL"))) {
      top = NextSolid(pieces, top + 1);
    }
    const size_t count = top < end ? NextSolid(pieces, top + 1) : end;
    // A TOP is moved only when it comes right after SELECT (optionally after DISTINCT or ALL) and
    // is followed by a plain digit count, so "TOP (5)" stays. The erase runs from TOP through the
    // blanks after the count: "SELECT DISTINCT TOP 5 a FROM t" becomes "SELECT DISTINCT a FROM t"
    // with limit 5.
    if (top < end && SameWord(pieces[top].text, "TOP") && count < end &&
        IsDigits(pieces[count].text)) {
      limit = std::string(pieces[count].text);
      pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(top),
                   pieces.begin() + static_cast<std::ptrdiff_t>(NextSolid(pieces, count + 1)));
    }
  }

  std::string result;
  result.reserve(statement.size() + 16);
  for (const Piece& piece : pieces) {
    if (piece.kind == Piece::Kind::Word && SameWord(piece.text, "@@IDENTITY")) {
      result += std::string(kIdentityFunction) + "()";
    } else {
      result += piece.text;
    }
  }
  // Trailing blanks are removed first so the clause reads "FROM t LIMIT 5". The ";" was already
  // dropped, so LIMIT ends the text.
  if (!limit.empty()) {
    while (!result.empty() && IsBlank(result.back())) result.pop_back();
    result += " LIMIT " + limit;
  }
  return result;
}

}  // namespace velmora
