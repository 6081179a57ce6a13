/*
 * Sets up the run once for the benchmarks on a large database. Preparer checks HARNIX_LARGE_DB,
 * starts an offscreen application, fills the global settings, copies the model pictures and adds
 * any missing indexes. It must run before Connexion, which opens its connection from the
 * connection string Preparer stores. RemplirImages then writes placeholder pictures through that
 * connection's article names. The memory figures come from the process's status file, and Nue
 * counts the rows of a translated statement stepped on the shared connection's handle.
 */
#include "bench/large/GrandeBase.h"

#include "harnix/commun/Global.h"
#include "harnix/database/Databases.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Translate.h"
#include "platform/vb/Convert.h"

#include <QApplication>
#include <QImage>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace grande {

namespace {

// The program folder, or empty when the variable names none.
std::string Dossier()
{
    // An unset variable and a folder without zad.MDB both give the empty string, which Preparer
    // treats the same way.
    const char* dossier = std::getenv("HARNIX_LARGE_DB");
    if (!dossier || !std::filesystem::exists(std::filesystem::path(dossier) / "zad.MDB"))
        return {};
    return dossier;
}

} // namespace

bool Preparer(benchmark::State& state)
{
    // The lambda runs once per process, so a missing folder skips every benchmark that calls
    // Preparer, and the settings are only ever set once.
    static const bool pret = [] {
        const std::string dossier = Dossier();
        if (dossier.empty())
            return false;
        // Static because Qt requires argc and argv to stay valid for as long as the application
        // exists.
        static int argc = 1;
        static char nom[] = "bench_large";
        static char* argv[] = {nom, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Never destroyed: the windows it shows live until the process ends, and Qt tears down
        // badly when the application goes before them at exit.
        new QApplication(argc, argv);
        Global::SetProgramFolder(dossier);
        const std::string zad = (std::filesystem::path(dossier) / "zad.MDB").string();
        Global::ChaineConnexion = database::ConnectionString(zad, database::ZadPassword());
        Global::TypeLecteur = "1";
        Global::PremierNumeroBadge = "1000";
        Global::FamilleGants = 1;
        Global::FamilleChaussures = 3;
        Global::PortBadge = 1;
        Global::CheminRapports = dossier + "/RPT SQL/";
        Global::CheminImages = dossier + "/image";
        // Every program folder holds the machine models' pictures, as the demonstration's does.
        for (const auto& modele : std::filesystem::directory_iterator(HARNIX_ASSETS)) {
            const std::string nom = modele.path().filename().string();
            // Only mod-*.jpg files are copied, and skip_existing keeps pictures already there, so
            // a second run does not throw on them.
            if (nom.starts_with("mod-") && modele.path().extension() == ".jpg")
                std::filesystem::copy_file(modele.path(), std::filesystem::path(dossier) / nom,
                                           std::filesystem::copy_options::skip_existing);
        }
        // As the program's start does: a file made before an index of the schema gets it.
        ado::Connection cn;
        // This connection is closed before any benchmark uses the shared one from Connexion.
        cn.Open(Global::ChaineConnexion);
        database::AddMissingIndexes(cn);
        cn.Close();
        return true;
    }();
    if (!pret)
        state.SkipWithError("HARNIX_LARGE_DB does not name a folder holding zad.MDB "
                            "(harnix-dbtool create <folder> --large)");
    return pret;
}

void RemplirImages()
{
    static const bool faites = [] {
        std::filesystem::create_directories(Global::CheminImages);
        ado::Recordset noms;
        noms.Open("SELECT DISTINCT Image FROM ArticleEnStock WHERE Image IS NOT NULL", Connexion());
        // A single 640x480 image is saved under each distinct name that has no file yet, as JPEG
        // at quality 80.
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        for (; !noms.Eof(); noms.MoveNext()) {
            const std::string chemin =
                Global::CheminImages + "/" + vb::CStr(noms["Image"].Value()) + ".jpg";
            if (!std::filesystem::exists(chemin))
                image.save(QString::fromStdString(chemin), "JPEG", 80);
        }
        return true;
    }();
    (void)faites;
}

namespace {

// A "Vm...:" line of the process's status, in megabytes.
double Statut(const std::string& champ)
{
    // Takes the first line starting with the field, parses the kB figure after it and divides by
    // 1024, so "VmRSS:   204800 kB" gives 200. It gives 0 when the file or field is absent.
    std::ifstream statut("/proc/self/status");
    for (std::string ligne; std::getline(statut, ligne);)
        if (ligne.starts_with(champ))
            return std::stod(ligne.substr(champ.size())) / 1024.0;
    return 0;
}

} // namespace

double ResidentMo()
{
    return Statut("VmRSS:");
}

double PicMo()
{
    return Statut("VmHWM:");
}

void RemettrePic()
{
    // On Linux, writing 5 resets VmHWM to the current VmRSS.
    std::ofstream("/proc/self/clear_refs") << "5";
}

ado::Connection& Connexion()
{
    // Opened on the first call with whatever ChaineConnexion holds then, which is why Preparer
    // must have run.
    static ado::Connection cn = [] {
        ado::Connection c;
        c.Open(Global::ChaineConnexion);
        return c;
    }();
    return cn;
}

long Nue(const std::string& sql)
{
    const std::string traduite = ado::TranslateSql(sql);
    sqlite3_stmt* requete = nullptr;
    sqlite3_prepare_v2(Connexion().Handle(), traduite.c_str(), -1, &requete, nullptr);
    // Every column of every row is read as text so the floor pays for the same reads as an action.
    // DoNotOptimize keeps those reads from being dropped.
    const int colonnes = sqlite3_column_count(requete);
    long rangs = 0;
    while (sqlite3_step(requete) == SQLITE_ROW) {
        for (int c = 0; c < colonnes; ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(requete, c));
        ++rangs;
    }
    sqlite3_finalize(requete);
    return rangs;
}

} // namespace grande
