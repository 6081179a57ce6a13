// Two workstations printing at once on one zad.MDB: two processes of this program, each with
// its employee and its period, print the register's consumption report, the reports window's
// report by site, then both in turn, many times each. Every report shows only its own lines, its
// own title and its own period, and no print is refused.

#include "harnix/staff/FrmUtilisateur.h"

#include "tests/harnix/staff/StaffFixture.h"

#include "harnix/reports/FenCompteRendu.h"
#include "harnix/reports/FenVeltrixRep.h"
#include "harnix/shell/Fenetres.h"
#include "platform/forms/Registry.h"
#include "platform/report/Report.h"

#include <QProcess>
#include <QRegularExpression>

#include <cstdlib>

namespace {

using forms::testing::Click;
using forms::testing::Script;

constexpr const char* VariableBase = "HARNIX_DEUX_POSTES_BASE";
constexpr const char* VariablePoste = "HARNIX_DEUX_POSTES_POSTE";
// Prints of each kind by each workstation: fewer in the sanitizer builds, where a print takes
// several times as long, so that the test stays within its time.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int Impressions = 25;
#else
constexpr int Impressions = 200;
#endif

// A workstation's employee, period and lines: its lines alone are in its period.
struct Poste
{
    const char* badge;
    const char* titre;
    const char* debut;
    const char* fin;
    const char* jour; // the day of its movements
    const char* article;
    int lignes;
};
constexpr Poste Postes[] = {
    {"1000", "Consommations MARTIN Jean", "01/03/2024", "31/03/2024", "2024-03-12", "GANTS MARTIN",
     13},
    {"1001", "Consommations DURAND Paul", "01/04/2024", "30/04/2024", "2024-04-17", "BOTTES DURAND",
     4},
};

class DeuxPostes : public staff::testing::StaffTest
{
protected:
    void SetUp() override
    {
        StaffTest::SetUp();
        Fenetres::Enregistrer();
        Global::CheminRapports = HARNIX_RAPPORTS;
    }

    // The texts of every page of the report the click shows, one per item; empty when no
    // viewer was shown.
    static QStringList Textes(const std::function<void()>& clic)
    {
        QStringList textes;
        forms::testing::OnNextModal([&](forms::Form& modale) {
            auto& v = dynamic_cast<FenVeltrixRep&>(modale);
            const report::Layout& pages = v.Rapport()->Pages();
            for (int p = 0; p < v.Rapport()->PageCount(); ++p)
                for (const report::Item& item : pages.PageAt(p).items)
                    textes << item.text.simplified();
            v.Unload();
        });
        clic();
        forms::testing::DropModalActions();
        return textes;
    }

    // The report is the workstation's: its title, its period, its count of lines, and nothing of
    // the other's.
    static void Verifier(const QStringList& textes, const Poste& poste, const Poste& autre,
                         const QString& titre, int i)
    {
        SCOPED_TRACE(testing::Message() << poste.badge << " impression " << i);
        ASSERT_FALSE(textes.isEmpty()) << "no viewer";
        const QString periode = QString("Période du %1 au %2").arg(poste.debut, poste.fin);
        EXPECT_TRUE(textes.contains(titre)) << textes.join('|').toStdString();
        EXPECT_TRUE(textes.contains(periode)) << textes.join('|').toStdString();
        EXPECT_TRUE(textes.contains(QString("Total général (%1)").arg(poste.lignes)))
            << textes.join('|').toStdString();
        EXPECT_FALSE(textes.join('|').contains(autre.article)) << textes.join('|').toStdString();
    }
};

TEST_F(DeuxPostes, ChacunImprimeSesLignesSonTitreEtSaPeriode)
{
    Execute("DELETE FROM DetailVente");
    Execute("DELETE FROM Ventes");
    for (const Poste& p : Postes) {
        for (int i = 0; i < p.lignes; ++i) {
            Execute(std::string("INSERT INTO Ventes (LaDate, Utilisateur, Nom, Prenom, "
                                "TypeMouvement, Total) SELECT '") +
                    p.jour + " 10:" + (i < 10 ? "0" : "") + std::to_string(i) +
                    ":00', NoBadge, "
                    "Nom, Prenom, 3, 2 FROM Utilisateurs WHERE NoBadge = '" +
                    p.badge + "'");
            Execute("INSERT INTO DetailVente (NumVente, Reference, Designation, Quantite, "
                    "PrixAchatUnit, NomFamille, NomSite) VALUES ((SELECT MAX(NumVente) FROM "
                    "Ventes), 1000, '" +
                    std::string(p.article) + "', 1, 2, 'GANTS', 'LYON')");
        }
    }
    QProcess postes[2];
    for (int i = 0; i < 2; ++i) {
        QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
        environnement.insert(VariableBase, QString::fromStdString(zad.Path()));
        environnement.insert(VariablePoste, QString::number(i));
        postes[i].setProcessEnvironment(environnement);
        postes[i].setProcessChannelMode(QProcess::MergedChannels);
        postes[i].start("/proc/self/exe", {"--gtest_filter=DeuxPostes.DISABLED_Poste",
                                           "--gtest_also_run_disabled_tests"});
    }
    for (QProcess& poste : postes) {
        ASSERT_TRUE(poste.waitForFinished(250000));
        const QString sortie = QString::fromLocal8Bit(poste.readAll());
        EXPECT_EQ(poste.exitStatus(), QProcess::NormalExit) << sortie.toStdString();
        EXPECT_EQ(poste.exitCode(), 0) << sortie.toStdString();
        EXPECT_TRUE(sortie.contains("[  PASSED  ] 1 test")) << sortie.toStdString();
    }
    // The file's heading row holds one of the last two headings.
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM InfoEtat"), "1");
}

// One workstation of the test above, run only by it (disabled otherwise).
TEST_F(DeuxPostes, DISABLED_Poste)
{
    const char* base = std::getenv(VariableBase);
    const char* numero = std::getenv(VariablePoste);
    if (!base || !numero)
        GTEST_SKIP() << "run by ChacunImprimeSesLignesSonTitreEtSaPeriode";
    const Poste& poste = Postes[std::atoi(numero)];
    const Poste& autre = Postes[1 - std::atoi(numero)];
    Global::ChaineConnexion = database::ConnectionString(base, database::ZadPassword());

    FrmUtilisateur& registre = forms::form<FrmUtilisateur>();
    registre.Show();
    registre.Form_Activate();
    registre.DebutPeriode = poste.debut;
    registre.FinPeriode = poste.fin;
    FenCompteRendu& rapports = forms::form<FenCompteRendu>();

    const auto duRegistre = [&](int i) {
        // The register shows its first employee again when the viewer gives it back the focus.
        ado::Recordset employes = registre.data1->Recordset();
        employes.Find(std::string("NoBadge = '") + poste.badge + "'", 0, ado::adSearchForward,
                      ado::adBookmarkFirst);
        ASSERT_FALSE(employes.Eof());
        Verifier(Textes([&] { Click(*registre.CmdConso); }), poste, autre, poste.titre, i);
    };
    const auto parSite = [&](int i) {
        rapports.TextDebut->setText(poste.debut);
        rapports.TextFin->setText(poste.fin);
        Verifier(Textes([&] { rapports.CmdConsoParSite->click(); }), poste, autre,
                 "Consommations par Sites", i);
    };
    for (int i = 0; i < Impressions && !HasFailure(); ++i)
        duRegistre(i);
    for (int i = 0; i < Impressions && !HasFailure(); ++i)
        parSite(i);
    for (int i = 0; i < Impressions && !HasFailure(); ++i)
        i % 2 ? parSite(i) : duRegistre(i);
    EXPECT_TRUE(Script().Boxes().empty()) << Script().Boxes().front().text.toStdString();
}

} // namespace
