// The machine sheets on a large company's database (GrandeBase.h), each against its floor in
// the same run. The global sheet's work table is built from the refill list of every machine's
// line, with the picture folder holding one picture per article picture name: the first sheet
// makes the pictures' report copies (the copies are removed before each repetition), the warm one
// finds them up to date. Their floors read the same rows bare, make each copy by decoding,
// scaling and encoding it with Qt (the first sheet) or read each row's copy, and write the rows
// with one prepared statement in one transaction. The first sheet and its floor are also timed on
// the machines of the first half, whose sheet makes about half the copies: a time per copy that
// stays the same shows a sheet linear in its copies. The refill list is filled again before each
// repetition outside the timing, and each repetition checks the lines it built (and the copies
// it made). The global refill list that "Fiche global de réapprovisionnement" and "Total des
// Articles à réapprovisionner" build first is measured against the one statement that computes
// the same lines. Run with --benchmark_enable_random_interleaving and read the medians.

#include "bench/large/GrandeBase.h"
#include "harnix/commun/Global.h"
#include "harnix/distribution/FrmConfigMachine.h"
#include "harnix/reports/FenCompteRendu.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Translate.h"
#include "platform/vb/Convert.h"

#include <QImage>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using grande::Connexion;
using grande::Nue;
using grande::Preparer;

constexpr const char* LignesFiche =
    "SELECT TRemplissageMachine.NumMach, Machines.Location, TRemplissageMachine.Etage, "
    "TRemplissageMachine.Reference, TRemplissageMachine.CodeArticle, "
    "ArticleEnStock.Designation, ArticleEnStock.Image, TRemplissageMachine.NbUnite, "
    "TRemplissageMachine.Aremplir FROM (TRemplissageMachine LEFT JOIN ArticleEnStock ON "
    "TRemplissageMachine.Reference = ArticleEnStock.Reference) LEFT JOIN Machines ON "
    "TRemplissageMachine.NumMach = Machines.NoMachine ORDER BY TRemplissageMachine.NumMach, "
    "TRemplissageMachine.Etage";

// The width of a picture's report copy, as the sheet makes it.
constexpr int LargeurCopie = 248;

// The first value of the statement's first row.
long Compte(const std::string& sql)
{
    sqlite3_stmt* requete = nullptr;
    sqlite3_prepare_v2(Connexion().Handle(), ado::TranslateSql(sql).c_str(), -1, &requete, nullptr);
    const long valeur = sqlite3_step(requete) == SQLITE_ROW ? sqlite3_column_int64(requete, 0) : -1;
    sqlite3_finalize(requete);
    return valeur;
}

// What a sheet of the machines numbered up to the bound must hold.
struct Attendu
{
    long lignes, copies;
};

// The refill list of every line of the machines numbered up to the bound, as the global list
// leaves it; what their sheet holds.
Attendu RemplirListe(long machines)
{
    const std::string borne = std::to_string(machines);
    Connexion().Execute("DELETE FROM TRemplissageMachine");
    Connexion().Execute(
        "INSERT INTO TRemplissageMachine (Etage, Reference, CodeArticle, NbUnite, Aremplir, "
        "NumMach) SELECT ConfigMachines.Etage, ConfigMachines.ReferenceArticle, "
        "ArticleEnStock.CodeArticle, 1, 3, ConfigMachines.NoMachine FROM ConfigMachines LEFT JOIN "
        "ArticleEnStock ON ConfigMachines.ReferenceArticle = ArticleEnStock.Reference WHERE "
        "ConfigMachines.NoMachine <= " +
        borne);
    return {Compte("SELECT COUNT(*) FROM TRemplissageMachine"),
            Compte("SELECT COUNT(DISTINCT a.Image) FROM TRemplissageMachine t JOIN ArticleEnStock "
                   "a ON a.Reference = t.Reference")};
}

// The pictures' report copies in the picture folder.
std::vector<std::filesystem::path> Copies()
{
    std::vector<std::filesystem::path> copies;
    for (const auto& entree : std::filesystem::directory_iterator(Global::CheminImages))
        if (entree.path().filename().string().rfind("RPT", 0) == 0)
            copies.push_back(entree.path());
    return copies;
}

void RetirerCopies()
{
    for (const auto& copie : Copies())
        std::filesystem::remove(copie);
}

// Whether the sheet built holds the lines expected; the benchmark fails otherwise.
bool Verifier(benchmark::State& state, const Attendu& attendu, bool copies)
{
    const long lignes = Compte("SELECT COUNT(*) FROM ARemplissageMachine");
    if (lignes != attendu.lignes) {
        state.SkipWithError(("the sheet holds " + std::to_string(lignes) + " lines, not " +
                             std::to_string(attendu.lignes))
                                .c_str());
        return false;
    }
    if (copies && long(Copies().size()) != attendu.copies) {
        state.SkipWithError(("the sheet made " + std::to_string(Copies().size()) + " copies, not " +
                             std::to_string(attendu.copies))
                                .c_str());
        return false;
    }
    return true;
}

// The picture folder with one picture per picture name of the articles, once for the run.
bool PreparerFiche(benchmark::State& state)
{
    if (!Preparer(state))
        return false;
    grande::RemplirImages();
    return true;
}

std::vector<char> Octets(const std::string& chemin)
{
    std::ifstream fichier(chemin, std::ios::binary);
    return {std::istreambuf_iterator<char>(fichier), std::istreambuf_iterator<char>()};
}

// The report copy of the picture made bare: decoded, scaled to the copy's width and encoded.
void FaireCopie(const std::string& nom)
{
    const QImage image(QString::fromStdString(Global::CheminImages + "/" + nom + ".jpg"));
    image.scaledToWidth(LargeurCopie, Qt::SmoothTransformation)
        .save(QString::fromStdString(Global::CheminImages + "/RPT" + nom + ".jpg"), "JPEG", 90);
}

// The sheet's rows written bare, each with its picture's copy, made first when asked.
long FicheNue(bool copies)
{
    sqlite3* base = Connexion().Handle();
    sqlite3_exec(base, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(base, "DELETE FROM ARemplissageMachine", nullptr, nullptr, nullptr);
    sqlite3_stmt* lecture = nullptr;
    sqlite3_prepare_v2(base, ado::TranslateSql(LignesFiche).c_str(), -1, &lecture, nullptr);
    sqlite3_stmt* ecriture = nullptr;
    sqlite3_prepare_v2(base,
                       "INSERT INTO ARemplissageMachine (NumMach, Location, Etage, Reference, "
                       "CodeArticle, Designation, Image, NbUnite, Aremplir, Picture) "
                       "VALUES (?,?,?,?,?,?,?,?,?,?)",
                       -1, &ecriture, nullptr);
    long rangs = 0;
    std::set<std::string> faites;
    while (sqlite3_step(lecture) == SQLITE_ROW) {
        for (int c = 0; c < 9; ++c)
            sqlite3_bind_value(ecriture, c + 1, sqlite3_column_value(lecture, c));
        std::vector<char> image;
        if (const auto* texte = sqlite3_column_text(lecture, 6)) {
            const std::string nom = reinterpret_cast<const char*>(texte);
            if (copies && faites.insert(nom).second)
                FaireCopie(nom);
            image = Octets(Global::CheminImages + "/RPT" + nom + ".jpg");
        }
        sqlite3_bind_blob(ecriture, 10, image.data(), int(image.size()), SQLITE_TRANSIENT);
        sqlite3_step(ecriture);
        sqlite3_reset(ecriture);
        ++rangs;
    }
    sqlite3_finalize(lecture);
    sqlite3_finalize(ecriture);
    sqlite3_exec(base, "COMMIT", nullptr, nullptr, nullptr);
    return rangs;
}

// The global sheet as the program builds it.
void Fiche()
{
    forms::form<FenCompteRendu>().CreerEtatRemplissageMach(0, 300, "RemplissageMachine");
}

// Times the work on the refill list of the machines numbered up to the benchmark's argument: for
// a first sheet with the report copies removed before each repetition, else with the copies made
// once before.
template <class Travail> void Mesurer(benchmark::State& state, bool premiere, Travail travail)
{
    if (!PreparerFiche(state))
        return;
    const Attendu attendu = RemplirListe(state.range(0));
    if (!premiere)
        Fiche();
    for (auto _ : state) {
        if (premiere) {
            state.PauseTiming();
            RetirerCopies();
            state.ResumeTiming();
        }
        travail();
        state.PauseTiming();
        const bool juste = Verifier(state, attendu, premiere);
        state.ResumeTiming();
        if (!juste)
            break;
    }
    state.counters["lignes"] = double(attendu.lignes);
    state.counters["copies"] = double(attendu.copies);
}

// The global sheet whose copies are all up to date.
void FicheGlobale(benchmark::State& state)
{
    Mesurer(state, false, Fiche);
}
BENCHMARK(FicheGlobale)->Arg(300)->Unit(benchmark::kMillisecond)->MinTime(2);

void FicheGlobalePlancher(benchmark::State& state)
{
    Mesurer(state, false, [] { FicheNue(false); });
}
BENCHMARK(FicheGlobalePlancher)->Arg(300)->Unit(benchmark::kMillisecond)->MinTime(2);

// The global sheet of a picture folder without report copies: the first one of a company.
void FichePremiere(benchmark::State& state)
{
    Mesurer(state, true, Fiche);
}
BENCHMARK(FichePremiere)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1);

void FichePremierePlancher(benchmark::State& state)
{
    Mesurer(state, true, [] { FicheNue(true); });
}
BENCHMARK(FichePremierePlancher)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1);

// The global refill list, as both global sheets build it before they print: the walk over the
// machine list shows each machine's model picture, which the program folder holds.
void ListeGlobale(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    FrmConfigMachine& f = grande::Ouverte<FrmConfigMachine>();
    const long lignes = Compte("SELECT COUNT(*) FROM ConfigMachines");
    for (auto _ : state) {
        const bool construite = f.RemplissageMachineGlobal();
        state.PauseTiming();
        if (!construite || Compte("SELECT COUNT(*) FROM TRemplissageMachine") != lignes)
            state.SkipWithError("the list does not hold every machine's line");
        else if (f.Picture1->Picture().isNull())
            state.SkipWithError("the last machine's model picture is not shown");
        state.ResumeTiming();
    }
    state.counters["lignes"] = double(lignes);
    state.counters["modeles"] = double(Compte("SELECT COUNT(DISTINCT Type) FROM Machines"));
}
BENCHMARK(ListeGlobale)->Unit(benchmark::kMillisecond)->Iterations(1);

// Every machine's lines with the units present on each, read by one statement after the list
// is emptied.
void ListeGlobalePlancher(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    const long attendues = Compte("SELECT COUNT(*) FROM ConfigMachines");
    long lignes = 0;
    for (auto _ : state) {
        Connexion().Execute("DELETE FROM TRemplissageMachine");
        lignes = Nue(
            "SELECT c.NoMachine, c.Etage, c.ReferenceArticle, a.CodeArticle, "
            "(SELECT COUNT(e.Reference) FROM EmplacementsMachine1 e WHERE e.NoMachine = "
            "c.NoMachine AND (CASE WHEN m.Chargement = 'ETAGE' THEN e.Etage ELSE e.Colonne END) "
            "= c.Etage) FROM ConfigMachines c JOIN Machines m ON m.NoMachine = c.NoMachine LEFT "
            "JOIN ArticleEnStock a ON a.Reference = c.ReferenceArticle ORDER BY c.NoMachine, "
            "c.Etage");
        if (lignes != attendues)
            state.SkipWithError("the statement read other lines than every machine's");
    }
    state.counters["lignes"] = double(lignes);
}
BENCHMARK(ListeGlobalePlancher)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
