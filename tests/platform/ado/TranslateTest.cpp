// The program's statements, translated and run against a small database; the results are
// checked, not the translated text.

#include "platform/ado/Translate.h"
#include "AdoFixture.h"
#include "platform/ado/Guard.h"
#include "platform/vb/Convert.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using ado::testing::ErrorOf;
using ado::testing::TempDatabase;
using Table = std::vector<std::vector<std::string>>;

// Every row of a statement, each value as the language writes it (CStr; Null as "Null").
Table Rows(ado::Connection& c, const std::string& sql)
{
    // Opens the statement dynamic and read-only and walks it to Eof, writing each field with CStr.
    // Numbers and dates therefore come out as the runtime writes them: "3,5" with a comma, and a
    // midnight date as "01/05/2024" with no time. Null becomes the word "Null", so it can be told
    // from an empty text.
    ado::Recordset rs;
    rs.Open(sql, c, ado::adOpenDynamic, ado::adLockReadOnly);
    Table out;
    while (!rs.Eof()) {
        std::vector<std::string> row;
        for (long i = 0; i < rs.Fields().Count(); ++i) {
            const vb::Variant v = rs.Fields(i).Value();
            row.push_back(v.IsNull() ? "Null" : vb::CStr(v));
        }
        out.push_back(row);
        rs.MoveNext();
    }
    return out;
}

class Translate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        c = db.Open();
        const char* schema[] = {
            "CREATE TABLE Ventes (NumVente COUNTER, LaDate DATETIME, Utilisateur TEXT(20), "
            "Nom TEXT(50), Prenom TEXT(50), TypeMouvement SMALLINT, Total CURRENCY)",
            "CREATE TABLE DetailVente (NumVente LONG, Reference LONG, Designation TEXT(50), "
            "Quantite LONG, PrixAchatUnit CURRENCY, Profile TEXT(50))",
            "CREATE TABLE ArticleEnStock (Reference LONG PRIMARY KEY, Designation TEXT(50), "
            "Taille LONG, Famille LONG, NoFournisseur LONG, PrixAchatUnit CURRENCY, Actif YESNO)",
            "CREATE TABLE Tailles (NoTaille COUNTER, Taille TEXT(10), Ordre LONG, NoFamille LONG)",
            "CREATE TABLE Familles (NoFamille COUNTER, NomFamille TEXT(50))",
            "CREATE TABLE Fournisseur (Nauto COUNTER, [No] LONG, Societe TEXT(50))",
            "CREATE TABLE Quota (NoQota LONG, NoLigne COUNTER, RefArticle LONG, QtePermise LONG, "
            "Periodicite LONG)",
            "CREATE TABLE CA (NomMois TEXT(20), Reference LONG, Quantite LONG)",
            "INSERT INTO Ventes (LaDate, Utilisateur, Nom, Prenom, TypeMouvement, Total) VALUES "
            "('2024-05-01 00:00:00', '1000', 'DUPONT', 'Jean', 3, 12.5), "
            "('2024-05-01 10:30:00', '1000', 'DUPONT', 'Jean', 3, 7), "
            "('2024-05-31 23:59:59', '1001', 'Durand', 'Zoé', 1, 20), "
            "('2024-06-02 08:00:00', '1002', 'ÉMILE', 'Léa', 3, 4.25)",
            "INSERT INTO DetailVente VALUES (1, 10, 'GANTS', 1, 12.5, '1'), "
            "(2, 10, 'GANTS', 1, 7, '1'), (2, 10, 'GANTS', 1, 7, '1'), "
            "(3, 20, 'CHAUSSURES', 2, 10, '2'), (4, 30, 'LUNETTES', 1, 4.25, '1')",
            "INSERT INTO ArticleEnStock VALUES (10, 'GANTS', 1, 1, 7, 12.5, -1), "
            "(20, 'CHAUSSURES', NULL, 2, 7, 10, 0), (30, 'LUNETTES', 2, 1, 8, 4.25, -1)",
            "INSERT INTO Tailles (Taille, Ordre, NoFamille) VALUES ('S', 1, 1), ('M', 2, 1)",
            "INSERT INTO Familles (NomFamille) VALUES ('Mains'), ('Pieds')",
            "INSERT INTO Fournisseur ([No], Societe) VALUES (7, 'Sécurité SA'), (8, 'Optique')",
            "INSERT INTO Quota (NoQota, RefArticle, QtePermise, Periodicite) VALUES "
            "(1, 10, 2, 30), (1, 99, 1, 7), (2, 20, 1, 365)",
        };
        // Run in order, since each insert needs its table made first.
        for (const char* s : schema) {
            c.Execute(s);
        }
    }

    TempDatabase db;
    ado::Connection c;
};

TEST_F(Translate, AccessDialectStatements)
{
    struct Case
    {
        const char* sql;
        Table expected;
    };
    // The CDate bounds are strict, so sale 1 at midnight and sale 3 at 23:59:59 fall out, and only
    // sale 2 counts. SUM(Quantite) is 6, and 6 * 30 / 4 gives 45. TOP 50 PERCENT of four sales
    // keeps two. One month after 31 May gives 30 June, and DateDiff from 31 May to 30 June counts
    // 30 days.
    const Case cases[] = {
        // Bracketed names, [Table.Column], Format with a double-quoted pattern.
        {"SELECT  Format([Ventes.LaDate],\"mmmm\") AS NomMois, [Ventes].[Nom] FROM Ventes "
         "WHERE [NumVente] = 4",
         {{"juin", "ÉMILE"}}},
        // CDate reads day first; the bounds are strict.
        {"SELECT COUNT(*) FROM Ventes WHERE ( Ventes.LaDate > CDate(\"01/05/2024 00:00:00\")) "
         "AND ( Ventes.LaDate < CDate(\"31/05/2024 23:59:59\"));",
         {{"1"}}},
        // #m/d/yyyy# literals are read month first.
        {"SELECT NumVente FROM Ventes WHERE LaDate >= #6/2/2024# ORDER BY NumVente", {{"4"}}},
        {"SELECT NumVente FROM Ventes WHERE LaDate BETWEEN #5/1/2024# AND #5/1/2024 23:00:00#",
         {{"1"}, {"2"}}},
        // & joins texts; text comparison ignores case, accents' case included.
        {"SELECT Nom & ' ' & Prenom FROM Ventes WHERE Nom = 'émile'", {{"ÉMILE Léa"}}},
        // * and ? wildcards; LIKE ignores case.
        {"SELECT DISTINCT Nom FROM Ventes WHERE Nom LIKE 'du*' ORDER BY Nom",
         {{"DUPONT"}, {"Durand"}}},
        {"SELECT DISTINCT Nom FROM Ventes WHERE Nom LIKE 'D?R*'", {{"Durand"}}},
        // French order, case ignored.
        {"SELECT DISTINCT Nom FROM Ventes ORDER BY Nom", {{"DUPONT"}, {"Durand"}, {"ÉMILE"}}},
        // Division never truncates; True is -1.
        {"SELECT 7 / 2, SUM(Quantite) * 30 / 4 FROM DetailVente", {{"3,5", "45"}}},
        {"SELECT Reference FROM ArticleEnStock WHERE Actif = True ORDER BY Reference",
         {{"10"}, {"30"}}},
        {"SELECT Reference FROM ArticleEnStock WHERE Actif = False", {{"20"}}},
        // TOP n keeps n rows; TOP 100 PERCENT keeps them all.
        {"SELECT TOP 2 NumVente FROM Ventes ORDER BY NumVente DESC", {{"4"}, {"3"}}},
        {"SELECT  TOP 100 PERCENT Reference, COUNT(*) AS N FROM DetailVente GROUP BY Reference "
         "ORDER BY Reference",
         {{"10", "3"}, {"20", "1"}, {"30", "1"}}},
        {"SELECT TOP 50 PERCENT NumVente FROM Ventes ORDER BY NumVente", {{"1"}, {"2"}}},
        // Functions with the language's meaning.
        {"SELECT UCase('été'), Nz(NULL, 'x'), Nz(Taille, 0), IIf(Actif, 'oui', 'non') FROM "
         "ArticleEnStock WHERE Reference = 20",
         {{"ÉTÉ", "x", "0", "non"}}},
        {"SELECT Year(LaDate), Month(LaDate), DatePart(\"d\", LaDate), "
         "DateAdd(\"m\", 1, LaDate), DateDiff(\"d\", LaDate, #6/30/2024#) FROM Ventes WHERE "
         "NumVente = 3",
         {{"2024", "5", "31", "30/06/2024 23:59:59", "30"}}},
        {"SELECT Left(Nom, 3), Right(Nom, 2), Mid(Nom, 2, 3), Len(Nom), IsNull(Nom) FROM Ventes "
         "WHERE NumVente = 3",
         {{"Dur", "nd", "ura", "6", "0"}}},
        {"SELECT Format(Total, \"0.00\") FROM Ventes WHERE NumVente = 4", {{"4,25"}}},
        // A stored date compares with a date made in SQL.
        {"SELECT COUNT(*) FROM Ventes WHERE LaDate < Now() AND LaDate > DateAdd('yyyy', -100, "
         "Date())",
         {{"4"}}},
    };
    // Only the rows are compared; the translated text is printed with a failure to help find the
    // cause.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sql);
        EXPECT_EQ(Rows(c, k.sql), k.expected) << ado::TranslateSql(k.sql);
    }
}

TEST_F(Translate, JoinsOfTheAccessDialect)
{
    // A left join nested in parentheses and a right join: quota lines without an article
    // still come.
    const std::string sql =
        " SELECT  Quota.RefArticle,  ArticleEnStock.Designation,  Quota.QtePermise,  "
        "Quota.Periodicite,  Quota.NoQota,  Quota.NoLigne,  Tailles.NoTaille ,  Tailles.Taille, "
        "Tailles.NoFamille, Tailles.Ordre FROM          (ArticleEnStock LEFT OUTER JOIN  Tailles "
        "ON  ArticleEnStock.Taille =  Tailles.NoTaille )RIGHT OUTER JOIN  Quota ON  "
        "ArticleEnStock.Reference =  Quota.RefArticle Where  ( Quota.NoQota =1);";
    EXPECT_EQ(Rows(c, sql),
              (Table{{"10", "GANTS", "2", "30", "1", "1", "1", "S", "1", "1"},
                     {"99", "Null", "1", "7", "1", "2", "Null", "Null", "Null", "Null"}}));
    // Grouping merges identical lines; the quota window's sum counts them once.
    const std::string grouped =
        "SELECT     Ventes.LaDate,  Ventes.Utilisateur,  DetailVente.Reference,  "
        "DetailVente.Quantite FROM    (Ventes INNER JOIN  DetailVente ON  Ventes.NumVente =  "
        "DetailVente.NumVente) GROUP BY  Ventes.LaDate,  Ventes.Utilisateur,  "
        "DetailVente.Reference,  DetailVente.Quantite HAVING    ( DetailVente.Reference = 10) AND "
        "( Ventes.LaDate >= CDate(\"01/05/2024 00:00:00\")) AND ( Ventes.LaDate < CDate( "
        "\"31/05/2024 23:59:59\"))AND (Ventes.Utilisateur =\"1000\") ORDER BY  Ventes.LaDate ;";
    // Sales 1 and 2 of user 1000 for article 10 fall in the bounds; the lower bound is >=, so
    // midnight is in. Sale 2's two identical lines group into one row, and sale 1's midnight date
    // prints without a time.
    EXPECT_EQ(Rows(c, grouped), (Table{{"01/05/2024", "1000", "10", "1"},
                                       {"01/05/2024 10:30:00", "1000", "10", "1"}}));
    const std::string distinct =
        "SELECT DISTINCT  DetailVente.NumVente , DetailVente.Reference,  "
        "DetailVente.Designation, DetailVente.PrixAchatUnit,  DetailVente.Quantite FROM  "
        "DetailVente INNER JOIN  Ventes ON  DetailVente.NumVente =  Ventes.NumVente GROUP BY  "
        "DetailVente.NumVente,  DetailVente.Designation, DetailVente.PrixAchatUnit, "
        "DetailVente.Reference,  DetailVente.Quantite HAVING ( DetailVente.NumVente = 2)";
    // Sale 2's two identical lines come out as one row.
    EXPECT_EQ(Rows(c, distinct), (Table{{"2", "10", "GANTS", "7", "1"}}));
}

TEST_F(Translate, SqlServerDialectStatements)
{
    // Deferred ON clauses, owner prefixes, bracketed [No], N'..' and real division.
    const std::string deferred =
        "SELECT     TOP 100 PERCENT  Quota.RefArticle,  ArticleEnStock.Designation, "
        "Familles.NomFamille, Fournisseur.Societe, SUM( Quota.QtePermise) * 45 /  "
        "Quota.Periodicite AS Qte FROM           dbo.Quota INNER JOIN   dbo.Familles INNER JOIN  "
        "dbo.ArticleEnStock ON dbo.Familles.NoFamille = dbo.ArticleEnStock.Famille INNER JOIN  "
        "dbo.Fournisseur ON dbo.ArticleEnStock.NoFournisseur = dbo.Fournisseur.[No] ON  "
        "dbo.Quota.RefArticle = dbo.ArticleEnStock.Reference LEFT OUTER JOIN  dbo.Tailles ON "
        "dbo.ArticleEnStock.Taille = dbo.Tailles.NoTaille GROUP BY Quota.RefArticle, "
        "ArticleEnStock.Designation, Familles.NomFamille, Fournisseur.Societe, Quota.Periodicite "
        "HAVING ( Fournisseur.Societe LIKE N'%curit%') ORDER BY  Quota.RefArticle";
    EXPECT_EQ(Rows(c, deferred),
              (Table{{"10", "GANTS", "Mains", "Sécurité SA", "3"},
                     {"20", "CHAUSSURES", "Pieds", "Sécurité SA", "0,123287671232877"}}));
    // A chain of right joins whose ON clauses all come at its end: every employee comes,
    // with the site of the service when there is one.
    c.Execute("CREATE TABLE Sites (NoSite COUNTER, NomSite TEXT(20))");
    c.Execute("CREATE TABLE Services (NoService COUNTER, NomService TEXT(20), Site LONG)");
    c.Execute("CREATE TABLE ProfileQuota (NoQuota COUNTER, Profile TEXT(20))");
    c.Execute("CREATE TABLE Utilisateurs (NoBadge TEXT(20), Service LONG, Quota LONG)");
    c.Execute("INSERT INTO Sites (NomSite) VALUES ('Lyon')");
    c.Execute("INSERT INTO Services (NomService, Site) VALUES ('Atelier', 1), ('Vide', 1)");
    c.Execute("INSERT INTO ProfileQuota (Profile) VALUES ('Soudeur')");
    c.Execute("INSERT INTO Utilisateurs VALUES ('1000', 1, 1), ('1001', NULL, 1), ('1002', 1, 7)");
    // The right joins keep every employee. 1000 has service 1 at Lyon and quota 1. 1001 has no
    // service, so no site. 1002 names quota 7, which does not exist, so no profile.
    EXPECT_EQ(Rows(c, "SELECT Utilisateurs.NoBadge, Sites.NomSite, ProfileQuota.Profile FROM "
                      "dbo.Sites RIGHT OUTER JOIN  dbo.Services ON dbo.Sites.NoSite = "
                      "dbo.Services.Site RIGHT OUTER JOIN  dbo.ProfileQuota RIGHT OUTER JOIN  "
                      "dbo.Utilisateurs ON dbo.ProfileQuota.NoQuota = dbo.Utilisateurs.Quota ON "
                      "dbo.Services.NoService = dbo.Utilisateurs.Service ORDER BY NoBadge"),
              (Table{{"1000", "Lyon", "Soudeur"},
                     {"1001", "Null", "Soudeur"},
                     {"1002", "Lyon", "Null"}}));
    // CONVERT with style 103 reads day first; the view keeps its ORDER BY.
    c.Execute("CREATE VIEW Consomations AS  SELECT     TOP 100 PERCENT  DetailVente.Reference,  "
              "DetailVente.Designation, SUM( DetailVente.Quantite) AS Total FROM          "
              "DetailVente INNER JOIN   Ventes ON  DetailVente.NumVente =  Ventes.NumVente GROUP "
              "BY  DetailVente.Reference,  DetailVente.Designation,  Ventes.LaDate HAVING      ( "
              "Ventes.LaDate > CONVERT(DATETIME, '01/05/2024 00:00:00', 103)) AND ( Ventes.LaDate "
              "< CONVERT(DATETIME, '02/06/2024 23:59:59', 103)) ORDER BY  DetailVente.Reference");
    // Style 103 reads both bounds day first, 1 May and 2 June, and both are strict. Sales 2, 3 and
    // 4 fall inside; sale 1 at midnight does not. The view groups by date as well, so sale 2's two
    // lines for article 10 sum to 2 in one group, and articles 20 and 30 give 2 and 1.
    EXPECT_EQ(Rows(c, "SELECT     Reference, SUM(Total) AS GrTotal From Consomations GROUP BY "
                      "Reference"),
              (Table{{"10", "2"}, {"20", "2"}, {"30", "1"}}));
    // DATENAME gives the French month name, and the comparison comes out as "1".
    EXPECT_EQ(Rows(c, "SELECT DATENAME(month, dbo.Ventes.LaDate), DATEPART(month, LaDate), "
                      "DATEDIFF(day, LaDate, GETDATE()) > 0 FROM Ventes WHERE NumVente = 3"),
              (Table{{"mai", "5", "1"}}));
}

TEST_F(Translate, StatementsThatChangeData)
{
    // The five detail lines join their sales. Four fall in May (three for article 10, one for 20)
    // and one in June. Format writes "mai", which matches 'MAI' because text comparison ignores
    // case.
    c.Execute("INSERT INTO CA SELECT Format(LaDate, \"mmmm\"), Reference, Quantite FROM Ventes "
              "INNER JOIN DetailVente ON Ventes.NumVente = DetailVente.NumVente");
    EXPECT_EQ(Rows(c, "SELECT COUNT(*) FROM CA WHERE NomMois = 'MAI'"), (Table{{"4"}}));
    // DELETE with "*" or "Table.*" removes only the rows its WHERE picks. Execute returns the rows
    // affected, 1 each time, which leaves 3 for the last delete.
    EXPECT_EQ(c.Execute("DELETE * FROM CA WHERE Reference = 20"), 1);
    EXPECT_EQ(c.Execute("DELETE CA.* FROM CA WHERE Reference = 30"), 1);
    EXPECT_EQ(c.Execute("DELETE  FROM CA"), 3);
    // SELECT ... INTO makes a new table Copie from the two articles above 10.
    c.Execute("SELECT Reference, Designation INTO Copie FROM ArticleEnStock WHERE Reference > 10");
    EXPECT_EQ(Rows(c, "SELECT * FROM Copie ORDER BY Reference"),
              (Table{{"20", "CHAUSSURES"}, {"30", "LUNETTES"}}));
    c.Execute("UPDATE ArticleEnStock SET Designation = Designation & ' XL', Actif = False "
              "WHERE Reference = 10");
    // The expected Actif is CStr of a false Variant, so the test follows however the runtime
    // writes False.
    EXPECT_EQ(Rows(c, "SELECT Designation, Actif FROM ArticleEnStock WHERE Reference = 10"),
              (Table{{"GANTS XL", vb::CStr(vb::Variant(false))}}));
}

TEST_F(Translate, ScriptsTranslateEachStatement)
{
    // One call runs three statements split at semicolons, each translated on its own. The
    // double-quoted "Été" is read as text, and the first COUNTER value is 1.
    c.Execute("CREATE TABLE Un (Nom TEXT(10)); CREATE TABLE Deux (Nom TEXT(10), No COUNTER); "
              "INSERT INTO Deux (Nom) VALUES (\"Été\");");
    EXPECT_EQ(Rows(c, "SELECT No FROM Deux WHERE Nom = 'ÉTÉ'"), (Table{{"1"}}));
}

TEST_F(Translate, ErrorsCarryTheDatabaseNumbers)
{
    // A misspelled keyword and a missing table give different numbers.
    EXPECT_EQ(ErrorOf([&] { c.Execute("SELEC * FROM Ventes"); }), vb::ErrDatabaseRefused);
    EXPECT_EQ(ErrorOf([&] { c.Execute("SELECT * FROM Absente"); }),
              static_cast<int32_t>(0x80040E37));
}

// A stored query or view another program wrote, which the translator cannot take, is refused
// as the database's syntax error, which the caller's handler reports.
TEST_F(Translate, AStatementTheTranslatorCannotTakeIsASyntaxError)
{
    // Four malformed CONVERT calls are refused the same way whichever way the statement enters:
    // Execute, an opened record set, a view or a stored query.
    for (const char* sql : {"SELECT CONVERT(DATETIME)", "SELECT CONVERT(DATETIME 1)",
                            "SELECT CONVERT(DATETIME,)", "SELECT CONVERT(DATETIME, , 103)"}) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(ErrorOf([&] { c.Execute(sql); }), vb::ErrDatabaseRefused);
        EXPECT_EQ(ErrorOf([&] { Rows(c, sql); }), vb::ErrDatabaseRefused);
        EXPECT_EQ(ErrorOf([&] { ado::DefineView(c, "Vue", sql); }), vb::ErrDatabaseRefused);
        EXPECT_EQ(ErrorOf([&] { ado::DefineQuery(c, "Requete", "", sql); }),
                  vb::ErrDatabaseRefused);
    }
    // The description quotes the expression that was refused.
    EXPECT_EQ(ado::testing::Raised([&] { c.Execute("SELECT CONVERT(DATETIME)"); }).second,
              "Erreur de syntaxe dans l'expression 'CONVERT(DATETIME)'.");
    // A well-formed CONVERT with style 103 reads '02/06/2024' day first and equals #6/2/2024#,
    // which is read month first; true comes out as "1".
    EXPECT_EQ(Rows(c, "SELECT CONVERT(DATETIME, '02/06/2024', 103) = #6/2/2024#"), (Table{{"1"}}));
}

TEST(StatementEntry, AStandardExceptionBecomesASyntaxErrorNamingTheStatement)
{
    // RaiseForStatement is called inside a catch and is given no exception, so it works from the
    // one being handled. A standard exception becomes a syntax error naming the statement,
    // bad_alloc becomes out of memory, and a vb::Error goes on unchanged.
    const auto raised = ado::testing::Raised([] {
        try {
            throw std::length_error("basic_string");
        } catch (...) {
            ado::detail::RaiseForStatement("SELECT 1");
        }
    });
    EXPECT_EQ(raised,
              std::make_pair(vb::ErrDatabaseRefused,
                             std::string("Erreur de syntaxe dans l'expression 'SELECT 1'.")));
    EXPECT_EQ(ado::testing::Raised([] {
                  try {
                      throw std::bad_alloc();
                  } catch (...) {
                      ado::detail::RaiseForStatement("SELECT 1");
                  }
              }).first,
              vb::ErrOutOfMemory);
    // The runtime's error goes on as it was raised.
    EXPECT_EQ(ado::testing::Raised([] {
                  try {
                      throw vb::Error(vb::ErrOverflow, "Dépassement de capacité");
                  } catch (...) {
                      ado::detail::RaiseForStatement("SELECT 1");
                  }
              }),
              std::make_pair(vb::ErrOverflow, std::string("Dépassement de capacité")));
}

} // namespace
