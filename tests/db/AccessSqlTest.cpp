/*
 * Checks how AccessSql::ForSqlite rewrites Access SQL for SQLite: TOP n right after SELECT becomes
 * a trailing LIMIT n and @@IDENTITY becomes jet_identity(), while literals, bracketed names,
 * subqueries and other statements pass unchanged and a second statement makes it return nothing.
 */
#include "db/AccessSql.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(AccessSqlTest, RewritesWhatSqliteSpellsDifferently) {
  // In the second case the leading blanks stay while the trailing ones go, and in the third the
  // closing semicolon goes, once LIMIT is appended.
  const struct {
    const char* access;
    const char* sqlite;
  } cases[] = {
      {"SELECT TOP 1 Name FROM t WHERE a=1", "SELECT Name FROM t WHERE a=1 LIMIT 1"},
      {"  select top 0 * FROM t  ", "  select * FROM t LIMIT 0"},
      {"SELECT DISTINCT TOP 5 a FROM t ORDER BY a;", "SELECT DISTINCT a FROM t ORDER BY a LIMIT 5"},
      {"SELECT @@IDENTITY AS MyIdentity", "SELECT jet_identity() AS MyIdentity"},
      {"select @@identity", "select jet_identity()"},
      // Literals and bracketed names are never touched.
      {"SELECT 'TOP 1 @@IDENTITY' FROM [TOP 2]", "SELECT 'TOP 1 @@IDENTITY' FROM [TOP 2]"},
      {"SELECT 'it''s @@IDENTITY' AS x", "SELECT 'it''s @@IDENTITY' AS x"},
      {"SELECT \"@@IDENTITY\"", "SELECT \"@@IDENTITY\""},
      // TOP only where Access reads it: right after SELECT, with a number.
      {"SELECT TOP FROM t", "SELECT TOP FROM t"},
      {"SELECT TOP x a FROM t", "SELECT TOP x a FROM t"},
      {"SELECT (SELECT TOP 1 a FROM u) FROM t", "SELECT (SELECT TOP 1 a FROM u) FROM t"},
      {"SELECT MyTOP 1 FROM t", "SELECT MyTOP 1 FROM t"},
      {"UPDATE t SET a = 0 WHERE b = 1", "UPDATE t SET a = 0 WHERE b = 1"},
      {"SELECT Count(*) FROM (select distinct c from t) test",
       "SELECT Count(*) FROM (select distinct c from t) test"},
      {"", ""},
      {"'unclosed", "'unclosed"},
  };
  for (const auto& test : cases) {
    // ForSqlite returns an optional, compared here with the expected text.
    EXPECT_EQ(AccessSql::ForSqlite(test.access), test.sqlite) << test.access;
  }
}

TEST(AccessSqlTest, RefusesASecondStatement) {
  // Text after a semicolon outside a literal counts as a second statement even when nothing came
  // before it, as in "; x".
  for (const char* sql : {"UPDATE t SET a = 1; DROP TABLE t", "SELECT 1;SELECT 2", "; x"}) {
    EXPECT_FALSE(AccessSql::ForSqlite(sql)) << sql;
  }
  // A ";" inside a literal, and trailing ones, end nothing.
  EXPECT_EQ(AccessSql::ForSqlite("SELECT 'a;b' ;  ; "), "SELECT 'a;b' ");
}

}  // namespace
}  // namespace velmora
