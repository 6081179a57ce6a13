// The database tool run as a program, and the databases it makes.

#include "DatabaseFixture.h"
#include "SqliteShell.h"
#include "platform/vb/DateTime.h"
#include "platform/win/Clock.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace database::testing {
namespace {

// Runs the database tool through the shell and gives back its exit status, or -1 when the process
// did not end by exiting (a signal, say). No test expects -1, so a crash fails every status check.
int RunTool(const std::string& arguments)
{
    // The test folders lie under the build tree, whose path may hold spaces: that part of each
    // path is quoted for the shell (the folders' own names hold none).
    const std::string temporary = std::filesystem::temp_directory_path().string();
    // Every occurrence of the temporary folder's path is wrapped in single quotes, and the text
    // around it is copied as it is. With temporary "/tmp" and arguments "create /tmp/abc --demo",
    // quoted becomes "create '/tmp'/abc --demo".
    std::string quoted;
    for (size_t at = 0;;) {
        const size_t found = arguments.find(temporary, at);
        // On the last pass found is npos, and substr copies whatever remains, because the count it
        // is given is larger than the rest of the string and is cut down to it.
        quoted += arguments.substr(at, found - at);
        if (found == std::string::npos)
            break;
        quoted += "'" + temporary + "'";
        // The search starts again after the path just quoted, so a path is never matched inside
        // its own copy.
        at = found + temporary.size();
    }
    // The tool's path is quoted as well. The tool's error stream goes to /dev/null, so its
    // messages never reach the test output; RunToolOutput is the helper that reads them.
    const std::string command = "'" + std::string(HARNIX_DBTOOL) + "' " + quoted + " 2>/dev/null";
    const int status = std::system(command.c_str());
    // WEXITSTATUS is only meaningful after a normal exit, which is why WIFEXITED is checked first.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The source may be a bare table name or a full SELECT; each test uses both forms. The number of
// rows opened is the result.
long Count(ado::Connection& connection, const std::string& source)
{
    ado::Recordset rs = OpenRecordset(connection, source);
    return rs.RecordCount();
}

// A single "create --demo" run must leave all three files of a program folder, each openable and
// holding the demo rows the windows rely on.
TEST(DbTool, CreatesTheThreeDatabasesOfAProgramFolderWithDemoData)
{
    TempFolder folder;
    ASSERT_EQ(RunTool("create " + folder.Path().string() + " --demo"), 0);

    // Only zad.MDB is opened with a password; MAINTEN.MDB and CP.MDB are opened with the empty
    // one.
    ado::Connection zad = Open(folder.File("zad.MDB"), ZadPassword());
    EXPECT_EQ(Count(zad, "InfoSociete"), 1);
    // The families that the settings' defaults name: shoes 3, gloves 1.
    ado::Recordset families = OpenRecordset(zad, "Familles");
    EXPECT_EQ(ValueWhere(families, "NoFamille", "3", "NomFamille"), "CHAUSSURES");
    EXPECT_EQ(ValueWhere(families, "NoFamille", "1", "NomFamille"), "GANTS");
    EXPECT_GE(Count(zad, "StockGlobal"), 20);
    EXPECT_GE(Count(zad, "GrUtilisateur"), 15);
    EXPECT_GE(Count(zad, "select * from Machines"), 1);

    ado::Connection mainten = Open(folder.File("MAINTEN.MDB"), "");
    // The error log starts empty even with demo data.
    EXPECT_EQ(Count(mainten, "Erreurs"), 0);

    // The suppliers' window finds a town by its five typed digits.
    ado::Connection cp = Open(folder.File("CP.MDB"), "");
    ado::Recordset towns = OpenRecordset(cp, "CodesPostaux order by CodePostal");
    // A postal code is found by its five digits as text, leading zero included. The recordset ends
    // at Eof when no row matches.
    towns.Find("CodePostal=06000");
    ASSERT_FALSE(towns.Eof());
    EXPECT_EQ(Text(towns.Fields("Localite").Value()), "NICE");
    // The cursor is moved back to the first row so the second Find searches from the top and not
    // from the town found above.
    towns.MoveFirst();
    towns.Find("CodePostal=99999");
    EXPECT_TRUE(towns.Eof());
}

// A file made before an index joined the schema gets it when the program opens it, once: the
// journal's indexes by date, by badge and by name (each with its column's collation).
TEST(DbTool, AFileWithoutAnIndexOfTheSchemaGetsItAtStart)
{
    // CreateZad builds the file in-process, without the tool, so indexes can be dropped to imitate
    // an older file.
    TempFolder folder;
    const std::string path = folder.File("zad.MDB");
    CreateZad(path, false);
    ado::Connection zad = Open(path, ZadPassword());
    struct Cas
    {
        const char* index;
        const char* columns;
    };
    const Cas cases[] = {{"VentesLaDate", "(LaDate)"},
                         {"VentesUtilisateur", "(Utilisateur, NumVente DESC)"},
                         {"VentesNom", "(Nom, NumVente DESC)"}};
    // The index's CREATE statement is read from sqlite_master, which has one row per index of that
    // name. The count is therefore 1 when the index exists and 0 once it has been dropped.
    auto sql = [](const Cas& c) {
        return std::string("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = '") +
               c.index + "'";
    };
    for (const Cas& c : cases) {
        EXPECT_EQ(Count(zad, sql(c)), 1) << c.index;
        zad.Execute(std::string("DROP INDEX ") + c.index);
        EXPECT_EQ(Count(zad, sql(c)), 0) << c.index;
    }
    // The row is inserted before the indexes are rebuilt, which proves they are built over data
    // that already exists.
    zad.Execute("INSERT INTO Ventes (LaDate, Utilisateur, Nom) VALUES (#2024-03-01#, '1000', "
                "'DUPONT')");
    AddMissingIndexes(zad);
    // A second call must find nothing to add: it neither fails nor duplicates an index, since each
    // index must later show exactly one row.
    AddMissingIndexes(zad);
    for (const Cas& c : cases) {
        ado::Recordset made = OpenRecordset(zad, sql(c));
        ASSERT_EQ(made.RecordCount(), 1) << c.index;
        // The stored SQL must hold the exact column list, order and DESC included, for example
        // "(Nom, NumVente DESC)".
        EXPECT_NE(Text(made.Fields(0L).Value()).find(c.columns), std::string::npos) << c.index;
    }
    // 'dupont' finds the row stored as 'DUPONT', so the Nom column compares without regard to
    // case.
    EXPECT_EQ(Count(zad, "SELECT * FROM Ventes WHERE Nom = 'dupont'"), 1);
    EXPECT_EQ(Count(zad, "Ventes"), 1);
}

// Without --demo every listed table and stored query exists but holds no rows.
TEST(DbTool, WithoutDemoDataTheTablesAndQueriesAreEmpty)
{
    TempFolder folder;
    ASSERT_EQ(RunTool("create " + folder.Path().string()), 0);
    ado::Connection zad = Open(folder.File("zad.MDB"), ZadPassword());
    for (const char* source : {"InfoSociete", "ArticleEnStock", "Familles", "Utilisateurs",
                               "StockGlobal", "Stock", "GrUtilisateur", "Ventes", "CA"}) {
        EXPECT_EQ(Count(zad, source), 0) << source;
    }
}

// Creation never replaces an existing file: it exits with 1 and leaves the file byte for byte the
// same size. A second folder checks that one existing file is enough to stop everything.
TEST(DbTool, NeverOverwritesAFileAndMakesNothingThen)
{
    TempFolder folder;
    const std::string folderArg = folder.Path().string();
    ASSERT_EQ(RunTool("create " + folderArg + " --demo"), 0);
    const auto size = std::filesystem::file_size(folder.File("zad.MDB"));
    // This run leaves out --demo. If it had rewritten the file, the demo articles counted below
    // would be gone.
    EXPECT_EQ(RunTool("create " + folderArg), 1);
    EXPECT_EQ(std::filesystem::file_size(folder.File("zad.MDB")), size);
    ado::Connection zad = Open(folder.File("zad.MDB"), ZadPassword());
    EXPECT_GE(Count(zad, "ArticleEnStock"), 20);

    // One existing file stops the whole creation.
    TempFolder other;
    CreateCodesPostaux(other.File("CP.MDB"));
    EXPECT_EQ(RunTool("create " + other.Path().string()), 1);
    // CP.MDB exists, so neither of the other two files may be created: the check happens before
    // anything is written.
    EXPECT_FALSE(std::filesystem::exists(other.File("zad.MDB")));
    EXPECT_FALSE(std::filesystem::exists(other.File("MAINTEN.MDB")));
}

// Exit status 2 means bad usage: no command, an unknown command, or an unknown option such as
// "--demos". Status 1 means a folder that cannot be used, such as a missing one.
TEST(DbTool, RefusesWrongArguments)
{
    TempFolder folder;
    // An empty argument list gives just the binary's path on the command line.
    EXPECT_EQ(RunTool(""), 2);
    EXPECT_EQ(RunTool("make " + folder.Path().string()), 2);
    EXPECT_EQ(RunTool("create " + folder.Path().string() + " --demos"), 2);
    EXPECT_EQ(RunTool("create " + folder.File("missing")), 1);
    EXPECT_FALSE(std::filesystem::exists(folder.File("zad.MDB")));
}

// This is kept apart so the generated-data test can skip this single rule by its exact text,
// because generated quota lines deliberately name deleted articles. Each entry below pairs a
// description with a query that must return no rows.
constexpr const char* QuotaLinesOfMissingArticles = "quota lines of missing articles or profiles";

// Rows that data made by the tool never hold, each with what they would show.
constexpr std::pair<const char*, const char*> Incoherences[] = {
    {"articles whose size is not of their family",
     "SELECT ArticleEnStock.Reference FROM ArticleEnStock INNER JOIN Tailles ON "
     "ArticleEnStock.Taille = Tailles.NoTaille WHERE Tailles.NoFamille <> "
     "ArticleEnStock.Famille"},
    {"shoe sizes outside family 3",
     "SELECT Utilisateurs.NoBadge FROM Utilisateurs INNER JOIN Tailles ON "
     "Utilisateurs.TailleChaussure = Tailles.NoTaille WHERE Tailles.NoFamille <> 3"},
    {"glove sizes outside family 1",
     "SELECT Utilisateurs.NoBadge FROM Utilisateurs INNER JOIN Tailles ON "
     "Utilisateurs.TailleMain = Tailles.NoTaille WHERE Tailles.NoFamille <> 1"},
    {"codes held by an article and free in the pool, or the other way",
     "SELECT CodeArticle.CodeArticle FROM CodeArticle LEFT JOIN ArticleEnStock ON "
     "CodeArticle.CodeArticle = ArticleEnStock.CodeArticle WHERE "
     "(ArticleEnStock.Reference IS NULL AND CodeArticle.Reference IS NOT NULL) OR "
     "(ArticleEnStock.Reference <> CodeArticle.Reference) OR "
     "(CodeArticle.Reference IS NULL AND ArticleEnStock.Reference IS NOT NULL)"},
    {"articles with a code outside the pool",
     "SELECT Reference FROM ArticleEnStock WHERE CodeArticle IS NOT NULL AND CodeArticle "
     "NOT IN (SELECT CodeArticle FROM CodeArticle)"},
    {"suppliers whose number is not their autonumber",
     "SELECT Nauto FROM Fournisseur WHERE [No] <> Nauto"},
    {"articles whose supplier does not exist",
     "SELECT Reference FROM ArticleEnStock WHERE NoFournisseur NOT IN (SELECT [No] FROM "
     "Fournisseur)"},
    {QuotaLinesOfMissingArticles,
     "SELECT NoLigne FROM Quota WHERE RefArticle NOT IN (SELECT Reference FROM "
     "ArticleEnStock) OR NoQota NOT IN (SELECT NoQuota FROM ProfileQuota)"},
    {"services of a site whose employees are on another site",
     "SELECT Utilisateurs.NoBadge FROM Utilisateurs INNER JOIN Services ON "
     "Utilisateurs.Service = Services.NoService WHERE Services.Site <> Utilisateurs.Site"},
    {"pack prices other than unit price times units",
     "SELECT Reference FROM ArticleEnStock WHERE ABS(PrixAchatGlobal - PrixAchatUnit * "
     "QteParPaket) > 0.00005"},
    {"movements without lines, or whose total is not the sum of their unit prices",
     "SELECT Ventes.NumVente FROM Ventes LEFT JOIN DetailVente ON Ventes.NumVente = "
     "DetailVente.NumVente GROUP BY Ventes.NumVente, Ventes.Total HAVING "
     "COUNT(DetailVente.NumVente) = 0 OR ABS(Ventes.Total - SUM(DetailVente.PrixAchatUnit)) "
     "> 0.00005"},
    {"movement lines of missing articles or with no quantity",
     "SELECT NumVente FROM DetailVente WHERE Quantite IS NULL OR Quantite < 1 OR Reference "
     "NOT IN (SELECT Reference FROM ArticleEnStock)"},
    {"movements of unknown employees, or numbered out of the order of their dates",
     "SELECT a.NumVente FROM Ventes a, Ventes b WHERE a.Utilisateur NOT IN (SELECT NoBadge "
     "FROM Utilisateurs) OR (a.NumVente < b.NumVente AND a.LaDate > b.LaDate)"},
    {"counter lines without the profile number, allocation lines without its name",
     "SELECT DetailVente.NumVente FROM DetailVente INNER JOIN Ventes ON "
     "Ventes.NumVente = DetailVente.NumVente WHERE (Ventes.TypeMouvement = 3 AND "
     "DetailVente.Profile NOT IN (SELECT CAST(NoQuota AS TEXT) FROM ProfileQuota)) OR "
     "(Ventes.TypeMouvement = 1 AND DetailVente.Profile NOT IN (SELECT Profile FROM "
     "ProfileQuota))"},
};

// The demonstration data hold together as the windows expect.
TEST(DemoData, IsConsistent)
{
    // The data runs up to today: the day stays the one the test reads.
    win::Clock::Freeze();
    // The local guard's destructor resets the clock on every way out of the test body, so later
    // tests do not run with a frozen day.
    struct Unfreeze
    {
        ~Unfreeze() { win::Clock::Reset(); }
    } unfreeze;
    TempFolder folder;
    CreateZad(folder.File("zad.MDB"), true);
    ado::Connection zad = Open(folder.File("zad.MDB"), ZadPassword());
    // Every consistency query must return no rows. Its description appears in the failure message
    // to name the broken rule.
    for (const auto& [what, sql] : Incoherences) {
        EXPECT_EQ(Count(zad, sql), 0) << what;
    }
    // Counter issues and an allocation over the last months, up to the day the data is made, so
    // that the reports of a fresh folder have something to show.
    const std::string today = vb::Today().ToIsoText();
    // The bounds are ISO dates, and ISO text sorts in date order, so plain string comparison in
    // SQL selects the window from 183 days back up to, but not including, today.
    const std::string months = (vb::Today() - 183).ToIsoText();
    for (int type : {1, 3}) {
        EXPECT_GT(
            Count(zad, "SELECT NumVente FROM Ventes WHERE TypeMouvement = " + std::to_string(type) +
                           " AND LaDate >= '" + months + "' AND LaDate < '" + today + "'"),
            0)
            << type;
    }
    // Nothing may lie outside that window; the upper bound is exclusive, so nothing may be dated
    // today either.
    EXPECT_EQ(Count(zad, "SELECT NumVente FROM Ventes WHERE LaDate < '" + months +
                             "' OR LaDate >= '" + today + "'"),
              0);
    // Counter issues took their units off the stock.
    ado::Recordset articles = OpenRecordset(zad, "ArticleEnStock");
    EXPECT_EQ(ValueWhere(articles, "Reference", "1001", "QteEnStock"), "178");

    // Authorised machines name rows of the machine list by position.
    ado::Recordset machines = OpenRecordset(zad, "select * from Machines");
    ado::Recordset staff = OpenRecordset(zad, "Utilisateurs");
    // MachineAutorise holds comma-separated positions in the machine list. Each character other
    // than a comma is read as a digit and must not pass the number of machines. A list shown as
    // "Null" is skipped.
    for (const std::string& list : Column(staff, "MachineAutorise")) {
        for (char c : list) {
            if (c != ',' && list != "Null") {
                EXPECT_LE(c - '0', machines.RecordCount()) << list;
            }
        }
    }
}

// Rows of a generated company that its shape never gives, each with what they would show.
constexpr std::pair<const char*, const char*> FormeGeneree[] = {
    {"quota articles whose stock does not cover a year's allocation of every employee holding "
     "them",
     "SELECT a.Reference FROM ArticleEnStock a JOIN (SELECT q.RefArticle, SUM(q.QtePermise * 365 "
     "/ q.Periodicite) AS Besoin FROM Quota q JOIN Utilisateurs u ON u.Quota = q.NoQota GROUP BY "
     "q.RefArticle) b ON b.RefArticle = a.Reference WHERE a.QteEnStock < b.Besoin"},
    {"profiles with two lines on one article",
     "SELECT NoQota FROM Quota GROUP BY NoQota, RefArticle HAVING COUNT(*) > 1"},
    {"allocation headers whose lines are not the articles of the employee's profile",
     "SELECT v.NumVente FROM Ventes v JOIN Utilisateurs u ON u.NoBadge = v.Utilisateur WHERE "
     "v.TypeMouvement = 1 AND ((SELECT COUNT(*) FROM DetailVente d WHERE d.NumVente = "
     "v.NumVente) <> (SELECT COUNT(*) FROM Quota q JOIN ArticleEnStock a ON a.Reference = "
     "q.RefArticle WHERE q.NoQota = u.Quota) OR EXISTS (SELECT d.Reference FROM DetailVente d "
     "WHERE d.NumVente = v.NumVente AND d.Reference NOT IN (SELECT q.RefArticle FROM Quota q "
     "WHERE q.NoQota = u.Quota)))"},
    {"allocations of more than one service, or leaving out an employee of the service with a "
     "profile",
     "SELECT LaDate FROM (SELECT v.LaDate, COUNT(DISTINCT d.NoService) AS NbServices, "
     "MIN(d.NoService) AS LeService, COUNT(DISTINCT v.Utilisateur) AS NbSalaries, "
     "COUNT(DISTINCT v.NumVente) AS NbEntetes FROM Ventes v JOIN DetailVente d ON d.NumVente = "
     "v.NumVente WHERE v.TypeMouvement = 1 GROUP BY v.LaDate) WHERE NbServices <> 1 OR "
     "NbEntetes <> NbSalaries OR NbSalaries <> (SELECT COUNT(*) FROM Utilisateurs u WHERE "
     "u.Service = LeService AND u.Quota IS NOT NULL)"},
};

// A large company's data, at a small size: the counts asked, the same file for the same seed and
// day, another for another seed, and rows that hold together as the demonstration's do. Some quota
// lines name an article gone from the catalogue, as a deleted article leaves them. It has a
// company's shape: most employees have a surname of their own, about a tenth of the lines are
// allocations of a service's employees with a line per article of their profile, and the counter
// issues mostly take the articles of the profiles.
// A number of articles that the usual step between a profile's articles divides still gives each
// profile's lines articles of their own.
TEST(GeneratedData, EachProfilesLinesTakeDistinctArticlesWhateverTheirNumber)
{
    // 300 quota lines over 10 profiles gives 30 lines per profile. 998 articles is the case where
    // the step between a profile's articles divides the count evenly.
    TempFolder folder;
    ASSERT_EQ(RunTool("create " + folder.Path().string() +
                      " --large --employees 50 --articles 998 --movements 100 --profiles 10 "
                      "--quota-lines 300 --machines 2 --receipts 10 --sites 3 --services 6 "
                      "--families 7 --suppliers 5 --last-day 2026-06-30 --seed 1"),
              0);
    ado::Connection zad = Open(folder.File("zad.MDB"), ZadPassword());
    // FormeGeneree[1] is the rule "two lines on one article".
    EXPECT_EQ(Count(zad, FormeGeneree[1].second), 0);
    // Profile 1 must get 30 distinct articles, one for each of its lines.
    EXPECT_EQ(Count(zad, "SELECT DISTINCT RefArticle FROM Quota WHERE NoQota = 1"), 30);
}

// Two runs with seed 3 must dump identically; seed 4 must give a different dump. The option string
// ends in "--seed " so each call appends its own seed.
TEST(GeneratedData, HasTheAskedCountsTheSameRowsForASeedAndACompanysShape)
{
    const std::string volumes = " --large --employees 300 --articles 1000 --movements 10000 "
                                "--profiles 10 --quota-lines 300 --machines 20 --receipts 500 "
                                "--sites 5 --services 30 --families 9 --suppliers 40 "
                                "--last-day 2026-06-30 --seed ";
    TempFolder first, second, other;
    ASSERT_EQ(RunTool("create " + first.Path().string() + volumes + "3"), 0);
    ASSERT_EQ(RunTool("create " + second.Path().string() + volumes + "3"), 0);
    ASSERT_EQ(RunTool("create " + other.Path().string() + volumes + "4"), 0);
    EXPECT_EQ(database::testing::SqliteShell(first.File("zad.MDB"), ".dump"),
              database::testing::SqliteShell(second.File("zad.MDB"), ".dump"));
    EXPECT_NE(database::testing::SqliteShell(first.File("zad.MDB"), ".dump"),
              database::testing::SqliteShell(other.File("zad.MDB"), ".dump"));

    ado::Connection zad = Open(first.File("zad.MDB"), ZadPassword());
    // Each option sets a row count directly. --movements sets the number of DetailVente lines, not
    // headers, and --receipts sets the number of MouvementStock rows.
    const std::pair<const char*, long> counts[] = {
        {"ArticleEnStock", 1000}, {"Utilisateurs", 300},   {"DetailVente", 10000},
        {"ProfileQuota", 10},     {"Quota", 300},          {"Machines", 20},
        {"ConfigMachines", 130},  {"MouvementStock", 500}, {"Sites", 5},
        {"Services", 30},         {"Familles", 9},         {"Fournisseur", 40}};
    for (const auto& [table, count] : counts) {
        EXPECT_EQ(Count(zad, std::string("SELECT * FROM ") + table), count) << table;
    }
    for (const auto& [what, sql] : Incoherences) {
        // The deleted-article rule is skipped here, because the check just below requires such
        // lines to exist.
        if (what != std::string_view(QuotaLinesOfMissingArticles)) {
            EXPECT_EQ(Count(zad, sql), 0) << what;
        }
    }
    for (const auto& [what, sql] : FormeGeneree) {
        EXPECT_EQ(Count(zad, sql), 0) << what;
    }
    EXPECT_GT(Count(zad, "SELECT NoLigne FROM Quota WHERE RefArticle NOT IN (SELECT Reference "
                         "FROM ArticleEnStock)"),
              0);
    // --last-day 2026-06-30 bounds the movements, so no header may be dated on or after the
    // following day.
    EXPECT_EQ(Count(zad, "SELECT NumVente FROM Ventes WHERE LaDate >= '2026-07-01'"), 0);
    // Every site has services, every family articles, names of their own.
    EXPECT_EQ(Count(zad, "SELECT DISTINCT Site FROM Services"), 5);
    EXPECT_EQ(Count(zad, "SELECT DISTINCT Famille FROM ArticleEnStock"), 9);
    EXPECT_EQ(Count(zad, "SELECT DISTINCT Societe FROM Fournisseur"), 40);
    EXPECT_EQ(Count(zad, "SELECT DISTINCT NomService, Site FROM Services"), 30);

    // At least 240 of the 300 employees, or 80%, must have a surname no one else has.
    EXPECT_GE(Count(zad, "SELECT Nom FROM Utilisateurs GROUP BY Nom HAVING COUNT(*) = 1"), 240);
    const long dotations = Count(zad, "SELECT d.NumVente FROM DetailVente d JOIN Ventes v ON "
                                      "v.NumVente = d.NumVente WHERE v.TypeMouvement = 1");
    // Allocation lines must make up 600 to 1000 of the 10000 lines, that is 6% to 10%, which is
    // "about a tenth".
    EXPECT_GE(dotations, 600);
    EXPECT_LE(dotations, 1000);
    EXPECT_GE(Count(zad, "SELECT DISTINCT LaDate FROM Ventes WHERE TypeMouvement = 1"), 2);
    // The remaining lines are counter issues, and at least 70% of them must be articles of the
    // employee's own profile. With 900 allocation lines, comptoir is 9100 and the floor is 9100 *
    // 7 / 10 = 6370.
    const long comptoir = 10000 - dotations;
    EXPECT_GE(Count(zad, "SELECT d.NumVente FROM DetailVente d JOIN Ventes v ON v.NumVente = "
                         "d.NumVente JOIN Utilisateurs u ON u.NoBadge = v.Utilisateur WHERE "
                         "v.TypeMouvement = 3 AND d.Reference IN (SELECT RefArticle FROM Quota "
                         "WHERE NoQota = u.Quota)"),
              comptoir * 7 / 10);
}

// The tool's output on its error stream, and its exit status.
std::pair<int, std::string> RunToolOutput(const std::string& arguments)
{
    // Redirections apply left to right. "2>&1" first points the error stream at the pipe, then
    // ">/dev/null" discards standard output, so the pipe carries only the error stream.
    const std::string command =
        "'" + std::string(HARNIX_DBTOOL) + "' " + arguments + " 2>&1 >/dev/null";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    // If the pipe cannot be opened, the result is -1 with no text.
    if (!pipe)
        return {-1, out};
    char buffer[256];
    // fgets reads at most 255 characters at a time, and each piece is appended, so lines longer
    // than the buffer still arrive whole.
    while (fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    // pclose returns the shell's wait status, which is decoded the same way as in RunTool.
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Options of a large company that cannot be generated are refused before anything is made, with
// the reason and the usage.
TEST(GeneratedData, RefusesOptionsItCannotGenerateAndSaysWhy)
{
    // Each message is matched as a substring, so an expected text may stop short where the tool
    // adds a bound, as in "not from 1 to ".
    const std::pair<const char*, const char*> cases[] = {
        {"--last-day 2024-02-31", "--last-day 2024-02-31: not a day of the calendar"},
        {"--last-day 2024-13-01", "--last-day 2024-13-01: not a day"},
        {"--last-day 0-0-0", "--last-day 0-0-0: not a day"},
        {"--last-day 99999-12-31", "--last-day 99999-12-31: not a day"},
        {"--last-day 2024-05-12junk", "--last-day 2024-05-12junk: not a day"},
        {"--last-day 1899-12-31", "--last-day 1899-12-31: not a day"},
        {"--movements 152000000000000000", "--movements 152000000000000000: not from 1 to "},
        {"--movements 1.52e17", "--movements 1.52e17: not a number from 1 to "},
        {"--articles 99999999999999999999", "--articles 99999999999999999999: not a number"},
        {"--employees 100000000", "--employees 100000000: not from 1 to 1000000"},
        {"--receipts 9000000000", "--receipts 9000000000: not from 1 to "},
        {"--employees 0", "--employees 0: not from 1 to"},
        {"--employees -5", "--employees -5: not from 1 to"},
        {"--families 3", "--families 3: not from 7 to"},
        {"--seed", "--seed: a value is missing"},
        {"--seed 0", "--seed 0: not a positive number"},
        {"--colour 3", "--colour: unknown option"},
    };
    TempFolder folder;
    for (const auto& [options, reason] : cases) {
        SCOPED_TRACE(options);
        const auto [status, out] =
            RunToolOutput("create " + folder.Path().string() + " --large " + options);
        EXPECT_EQ(status, 2);
        EXPECT_NE(out.find(std::string("harnix-dbtool: ") + reason), std::string::npos) << out;
        EXPECT_NE(out.find("usage: harnix-dbtool create"), std::string::npos) << out;
        // The same folder serves every case, so a file left behind by one refusal would also make
        // every later case fail.
        EXPECT_FALSE(std::filesystem::exists(folder.File("zad.MDB")));
    }
}

// The files must be readable by the standard sqlite3 shell once the extension is loaded.
// integrity_check prints "ok" for a sound file.
TEST(DbTool, TheStandardShellChecksAndQueriesTheFilesWithTheExtension)
{
    TempFolder folder;
    ASSERT_EQ(RunTool("create " + folder.Path().string() + " --demo"), 0);
    for (const char* file : {"zad.MDB", "MAINTEN.MDB", "CP.MDB"})
        EXPECT_EQ(database::testing::SqliteShell(folder.File(file), "PRAGMA integrity_check"),
                  "ok\n")
            << file;

    const std::string zad = folder.File("zad.MDB");
    EXPECT_EQ(
        database::testing::SqliteShell(zad, "SELECT NomFamille FROM Familles WHERE NoFamille = 3"),
        "CHAUSSURES\n");
    // French order and the unique indexes that ignore case, accents' case included.
    EXPECT_EQ(database::testing::SqliteShell(
                  zad, "INSERT INTO ArticleEnStock (Reference, CodeBar) VALUES "
                       "(9001, 'ÉCRAN-1'), (9002, 'zèbre'), (9003, 'eclair');"
                       "SELECT CodeBar FROM ArticleEnStock WHERE Reference > 9000 "
                       "ORDER BY CodeBar"),
              "eclair\nÉCRAN-1\nzèbre\n");
    // 'écran-1' differs from 'ÉCRAN-1' only in the case of its letters, accented É included, so
    // the unique index on CodeBar rejects it and the shell's output mentions UNIQUE.
    EXPECT_NE(database::testing::SqliteShell(
                  zad, "INSERT INTO ArticleEnStock (Reference, CodeBar) VALUES "
                       "(9004, 'écran-1')")
                  .find("UNIQUE"),
              std::string::npos);
    // The stored queries run in the shell too.
    EXPECT_EQ(database::testing::SqliteShell(zad, "SELECT count(*) > 0 FROM StockGlobal"), "1\n");
}

} // namespace
} // namespace database::testing
