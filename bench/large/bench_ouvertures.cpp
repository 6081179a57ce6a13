// The register's and the profiles window's openings on a large company's database
// (GrandeBase.h), each against its floor in the same run: the rows the opening shows read by bare
// SQLite statements. Run with --benchmark_enable_random_interleaving and read the medians.

#include "bench/large/GrandeBase.h"
#include "harnix/commun/Global.h"
#include "harnix/staff/FenQuota.h"
#include "harnix/staff/FrmUtilisateur.h"
#include "platform/ado/Recordset.h"
#include "platform/forms/Registry.h"
#include "platform/vb/Convert.h"

#include <QApplication>

#include <string>

namespace {

using grande::Fermer;
using grande::MemeTravail;
using grande::Nue;
using grande::Preparer;

// Opens the window as the menu does when it is not loaded: loaded, then shown, which activates
// it; then the events the showing posted (layout, painting) handled, as the event loop does
// before the store keeper sees the window.
template <class Fenetre> Fenetre& Ouvrir()
{
    const bool chargee = forms::IsLoaded<Fenetre>();
    Fenetre& f = forms::form<Fenetre>();
    if (!chargee) {
        f.Show();
        QCoreApplication::processEvents();
    }
    return f;
}

// What showing one employee reads: the services of its site, its profile's lines.
void EmployeNu(const vb::Variant& site, const vb::Variant& quota)
{
    if (!site.IsNull())
        Nue("SELECT * FROM Services WHERE Site=" + vb::CStr(site));
    Nue(RequeteLignesProfil(quota.IsNull() ? "IS NULL" : "=" + vb::CStr(quota)));
}

// The lists the register offers: sites, profiles and the two families' sizes.
// Returns the rows read.
long ListesNues()
{
    long rangs = Nue("SELECT * FROM Sites") + Nue("SELECT * FROM ProfileQuota");
    for (const long famille : {Global::FamilleGants, Global::FamilleChaussures})
        rangs += Nue("SELECT * FROM Tailles WHERE NoFamille=" + std::to_string(famille) +
                     " ORDER BY Ordre");
    return rangs;
}

// The register opened from the menu: built, loaded, shown on its first employee.
void RegistreOuverture(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    const long employes = Nue("SELECT NoBadge FROM Utilisateurs");
    for (auto _ : state) {
        state.PauseTiming();
        if (forms::IsLoaded<FrmUtilisateur>())
            Fermer<FrmUtilisateur>();
        state.ResumeTiming();
        if (!MemeTravail(state, Ouvrir<FrmUtilisateur>().data1->Recordset().RecordCount(), employes,
                         "employees read"))
            break;
    }
    state.counters["lignes"] = double(employes);
}
BENCHMARK(RegistreOuverture)->Unit(benchmark::kMillisecond)->MinTime(2);

// Every employee's row of the register's query, the lists, and the first employee shown.
void RegistreOuverturePlancher(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    ado::Recordset premier;
    premier.Open("SELECT Site, Quota FROM Utilisateurs ORDER BY NoBadge LIMIT 1",
                 grande::Connexion());
    const vb::Variant site = premier["Site"].Value(), quota = premier["Quota"].Value();
    const long employes = Nue("SELECT NoBadge FROM Utilisateurs");
    const long listes = ListesNues();
    for (auto _ : state) {
        if (!MemeTravail(state, Nue("SELECT * FROM GrUtilisateur ORDER BY NoBadge"), employes,
                         "employees read") ||
            !MemeTravail(state, ListesNues(), listes, "list rows read"))
            break;
        EmployeNu(site, quota);
    }
    state.counters["lignes"] = double(employes);
}
BENCHMARK(RegistreOuverturePlancher)->Unit(benchmark::kMillisecond)->MinTime(2);

// The profile the profiles window opens on, and its lines.
std::string PremierProfil()
{
    ado::Recordset premier;
    premier.Open("SELECT NoQuota FROM ProfileQuota LIMIT 1", grande::Connexion());
    return vb::CStr(premier["NoQuota"].Value());
}

long LignesDuPremierProfil()
{
    return Nue(RequeteLignesProfil("=" + PremierProfil()));
}

// The profiles window opened from the menu: built, loaded, shown on its first profile.
void ProfilsOuverture(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    const long lignes = LignesDuPremierProfil();
    for (auto _ : state) {
        state.PauseTiming();
        if (forms::IsLoaded<FenQuota>())
            Fermer<FenQuota>();
        state.ResumeTiming();
        if (!MemeTravail(state, Ouvrir<FenQuota>().data2->Recordset().RecordCount(), lignes,
                         "lines of the first profile shown"))
            break;
    }
    state.counters["lignes"] = double(lignes);
}
BENCHMARK(ProfilsOuverture)->Unit(benchmark::kMillisecond)->MinTime(2);

// Every profile, and the first profile's lines.
void ProfilsOuverturePlancher(benchmark::State& state)
{
    if (!Preparer(state))
        return;
    const std::string quota = PremierProfil();
    const long lignes = LignesDuPremierProfil();
    for (auto _ : state) {
        Nue("SELECT * FROM ProfileQuota");
        if (!MemeTravail(state, Nue(RequeteLignesProfil("=" + quota)), lignes,
                         "lines of the first profile read"))
            break;
    }
    state.counters["lignes"] = double(lignes);
}
BENCHMARK(ProfilsOuverturePlancher)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace
