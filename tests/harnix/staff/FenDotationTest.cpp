// The allocation planner window over a real zad.MDB: the criteria kept in DotationEnCours, the
// period, the machine panel, the computation into the grid, the commit's guards and the export.

#include "harnix/staff/FenDotation.h"

#include "tests/harnix/staff/StaffFixture.h"
#include "tests/platform/win/FakePrograms.h"
#include "tests/platform/workbook/Lecteur.h"

#include "harnix/commun/Calendrier.h"
#include "platform/forms/Colors.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/Registry.h"
#include "platform/vb/Convert.h"
#include "platform/vb/DateTime.h"
#include "platform/win/Twips.h"

#include <QAbstractButton>
#include <QEvent>
#include <QTimer>

#include <array>
#include <cmath>
#include <filesystem>

namespace {

using forms::testing::Click;
using forms::testing::OnNextModal;
using forms::testing::Script;

// Each test replaces FenDotation::OuvrirClasseur with a recorder, so an export opens no program
// and the path it would open is kept in ouverts.
class Planificateur : public staff::testing::StaffTest
{
protected:
    void SetUp() override
    {
        StaffTest::SetUp();
        // Returning true tells the export that the workbook was opened, so it shows no message
        // about opening.
        FenDotation::OuvrirClasseur = [this](const std::string& chemin) {
            ouverts.push_back(chemin);
            return true;
        };
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it is cleared before the fixture goes away and cannot
        // reach a later test.
        FenDotation::OuvrirClasseur = nullptr;
        StaffTest::TearDown();
    }

    FenDotation& Ouvrir()
    {
        FenDotation& f = forms::form<FenDotation>();
        f.Show();
        return f;
    }

    // The criteria as the table holds them: "site/service/profile" in name order.
    std::string Criteres()
    {
        // Each row reads as site/service/profile:NoService:NoQuota, rows joined by spaces, e.g.
        // "LYON/TOUS/TOUS:0:0" for a whole site with no profile.
        return Stored("SELECT GROUP_CONCAT(NomSite || '/' || NomService || '/' || Profile || ':' "
                      "|| NoService || ':' || NoQuota, ' ') FROM (SELECT * FROM DotationEnCours "
                      "ORDER BY NomSite, NomService, Profile)");
    }

    // Chooses the period through the period picker, as the user would.
    void Periode(FenDotation& f, const vb::Date& debut, const vb::Date& fin)
    {
        // The handler answers the picker that CmdDate opens: it writes Text2, sets the global
        // period and unloads the picker, after which the window computes its days from that
        // period.
        OnNextModal([&](forms::Form& modale) {
            auto& calendrier = dynamic_cast<Calendrier&>(modale);
            calendrier.Text2->setText("choisie");
            Global::PeriodeDebut = debut;
            Global::PeriodeFin = fin;
            calendrier.Unload();
        });
        Click(f, "CmdDate");
    }

    // One grid row's texts over all its columns; row 0 is the header, result lines start at row 1.
    QStringList Ligne(FenDotation& f, int rang)
    {
        QStringList cellules;
        for (int c = 0; c < f.MSFlexGrid1->Cols(); ++c)
            cellules << f.MSFlexGrid1->TextMatrix(rang, c);
        return cellules;
    }

    std::vector<std::string> ouverts;
};

TEST_F(Planificateur, CriteriaAreRefusedTwiceAndKeptFromOneUseToTheNext)
{
    FenDotation& f = Ouvrir();
    EXPECT_EQ(f.Caption(), "Dotations");
    // With no criteria every grid is enabled and label 4 shows TOUS.
    EXPECT_TRUE(f.DataGrid4->isEnabled()) << "an empty list enables everything";
    EXPECT_TRUE(f.DataGrid2->isEnabled());
    EXPECT_EQ(f.Label1(4).Caption(), "TOUS");
    // The current site is LYON, the first, whose two services fill data2.
    EXPECT_EQ(f.data2->Recordset().RecordCount(), 2) << "the services of LYON";

    Click(f, "CmdSelecSites");
    EXPECT_EQ(Criteres(), "LYON/TOUS/TOUS:0:0");
    Script().ExpectMsgBox(forms::vbOK, "Le site LYON est déjà sélectionné!");
    Click(f, "CmdSelecSites");
    Script().ExpectMsgBox(forms::vbOK, "Tous les services de LYON sont déjà sélectionnés!");
    // A service of a site that is already chosen whole is refused too; both refusals show an
    // OK/Cancel box titled Erreur.
    Click(f, "CmdSelecService");
    ASSERT_EQ(Script().Boxes().size(), 2u);
    EXPECT_EQ(Script().Boxes()[0].style, forms::vbOKCancel);
    EXPECT_EQ(Script().Boxes()[0].title, "Erreur");

    // Moving the site list to NANTES leaves one service in data2; choosing it stores NoService 3.
    f.data1->MoveNext(); // NANTES and its one service
    EXPECT_EQ(f.data2->Recordset().RecordCount(), 1);
    Click(f, "CmdSelecService");
    EXPECT_EQ(Criteres(), "LYON/TOUS/TOUS:0:0 NANTES/ATELIER/TOUS:3:0");
    // Once the list holds a service, the profile button is disabled.
    EXPECT_FALSE(f.CmdSelectProfile->isEnabled());
    Script().ExpectMsgBox(forms::vbOK, "Le service ATELIER est déjà sélectionné!");
    Click(f, "CmdSelecService");

    // Reopened, the list is there; its profile is taken from the first row.
    f.Unload();
    // The reopened window reads both rows back from DotationEnCours; the site grid is disabled
    // while the service button stays enabled.
    FenDotation& g = Ouvrir();
    EXPECT_EQ(g.data3->Recordset().RecordCount(), 2);
    EXPECT_FALSE(g.DataGrid4->isEnabled());
    EXPECT_TRUE(g.CmdSelecService->isEnabled());

    // Deleting the last row leaves the controls; a press on the empty list restores them.
    Click(g, "CmdDelCritere");
    Click(g, "CmdDelCritere");
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM DotationEnCours"), "0");
    EXPECT_FALSE(g.CmdSelectProfile->isEnabled());
    Click(g, "CmdDelCritere");
    EXPECT_TRUE(g.CmdSelectProfile->isEnabled());
}

TEST_F(Planificateur, AProfileRewritesEveryRowAndAddsTheCurrentSite)
{
    FenDotation& f = Ouvrir();
    f.data1->MoveNext();
    Click(f, "CmdSelecSites"); // NANTES
    f.data1->MoveFirst();
    Click(f, "CmdSelecSites"); // LYON
    // Profiles are listed in name order, so the last one is PRODUCTION.
    f.data4->MoveLast();       // PRODUCTION (profiles in name order)
    // Choosing a profile rewrites the profile and NoQuota of every row and adds a row for the
    // current site, here LYON again, which is why LYON appears twice.
    Click(f, "CmdSelectProfile");
    EXPECT_EQ(Criteres(), "LYON/TOUS/PRODUCTION:0:1 LYON/TOUS/PRODUCTION:0:1 "
                          "NANTES/TOUS/PRODUCTION:0:1");
    EXPECT_EQ(f.Label1(4).Caption(), "PRODUCTION");
    EXPECT_FALSE(f.DataGrid2->isEnabled());
    EXPECT_FALSE(f.CmdSelecService->isEnabled());
    EXPECT_FALSE(f.CmdSelectProfile->isEnabled());
    // A site added afterwards carries the profile.
    Execute("DELETE FROM DotationEnCours WHERE NomSite = 'NANTES'");
    // Refresh makes the window's list forget the NANTES row deleted behind it before NANTES is
    // chosen again.
    f.data3->Refresh();
    f.data1->MoveNext();
    Click(f, "CmdSelecSites");
    EXPECT_EQ(Stored("SELECT Profile FROM DotationEnCours WHERE NomSite = 'NANTES'"), "PRODUCTION");
}

TEST_F(Planificateur, PeriodLabelAndTheYearTakenForADay)
{
    FenDotation& f = Ouvrir();
    Periode(f, vb::DateSerial(2024, 3, 1), vb::DateSerial(2024, 3, 31));
    // NbJours is the difference between the two dates, 31 minus 1 = 30, while the label counts
    // both ends: 31 Jours.
    EXPECT_EQ(f.NbJours, 30);
    EXPECT_EQ(f.Label2(0).Caption(), "31 Jours");
    Periode(f, vb::DateSerial(2024, 3, 5), vb::DateSerial(2024, 3, 5));
    // A single day gives 0 and an empty label.
    EXPECT_EQ(f.NbJours, 0);
    EXPECT_EQ(f.Label2(0).Caption(), "");

    Click(f, "CmdSelecSites");
    // Generating with zero days takes a year instead: NbJours becomes 365 and the label shows it.
    Click(f, "CmdGenerer");
    EXPECT_EQ(f.NbJours, 365);
    EXPECT_EQ(f.Label2(0).Caption(), "365 Jours");
    // 12 gloves every 30 days over 365 days: 146 for MARTIN.
    EXPECT_EQ(Ligne(f, 1),
              QStringList({"", "", "", "1000", "GANTS T8", "8", "146", "LYON", "ATELIER"}));
}

TEST_F(Planificateur, MachinePanelChoosesOneMachineByItsPosition)
{
    FenDotation& f = Ouvrir();
    EXPECT_TRUE(f.SSPanel2->isHidden());
    // Command2 shows the panel with one box per machine, captioned with its number and Location;
    // the fixture has two machines, so the third box stays hidden.
    Click(f, "Command2");
    EXPECT_TRUE(f.SSPanel2->isVisible());
    EXPECT_EQ(f.CheckBox1(0).text(), "Machine N° 1: Atelier");
    EXPECT_EQ(f.CheckBox1(1).text(), "Machine N° 2: Magasin");
    EXPECT_TRUE(f.CheckBox1(2).isHidden());
    Click(f.CheckBox1(1));
    Click(f, "CmdMachAuriseOK");
    // The filter holds the number of the checked machine, "2", and OK hides the panel.
    EXPECT_EQ(f.MachineFiltre, "2");
    EXPECT_TRUE(f.SSPanel2->isHidden());

    Click(f, "Command2");
    // Opening the panel clears the filter until OK is pressed; OK with the boxes as they were left
    // sets "2" again, while CmdMachAutoriseSelec clears both the filter and the check.
    EXPECT_EQ(f.MachineFiltre, "");
    Click(f, "CmdMachAuriseOK");
    EXPECT_EQ(f.MachineFiltre, "2") << "the earlier choice stays on";
    Click(f, "Command2");
    Click(f, "CmdMachAutoriseSelec");
    EXPECT_EQ(f.MachineFiltre, "");
    EXPECT_FALSE(f.CheckBox1(1).Value());

    // Past fourteen machines the first fourteen are offered, and the user is told.
    for (int n = 3; n <= 16; ++n)
        Execute("INSERT INTO Machines (NoMachine, Location) VALUES (" + std::to_string(n) + ", 'M" +
                std::to_string(n) + "')");
    // Sixteen machines are offered as the first fourteen, and a box says so.
    Script().ExpectMsgBox(forms::vbOK, "14 premières machines");
    Click(f, "Command2");
    EXPECT_TRUE(f.SSPanel2->isVisible());
    EXPECT_EQ(f.CheckBox1(13).text(), "Machine N° 14: M14");
}

TEST_F(Planificateur, ComputationFillsTheGridAndTheCommitWritesWhatItShowed)
{
    FenDotation& f = Ouvrir();
    // A commit with nothing computed since the last change of criteria, period or machine is
    // refused.
    Script().ExpectMsgBox(forms::vbOK, "Les critères, la période ou la machine ont changé");
    Click(f, "CmdFixerDotation");

    Click(f, "CmdSelecSites"); // LYON: MARTIN in ATELIER, DURAND in MAINTENANCE
    Periode(f, vb::DateSerial(2024, 3, 1), vb::DateSerial(2024, 3, 31));
    Click(f, "CmdGenerer");
    const QStringList vide{"", "", "", "", "", "", "", "", ""};
    // Seven rows: the header and six result lines, NbLignesResultat counting the result lines
    // only.
    EXPECT_EQ(f.MSFlexGrid1->Rows(), 7);
    EXPECT_EQ(f.NbLignesResultat, 6);
    EXPECT_EQ(Ligne(f, 0), QStringList({"", "", "", "Ref. Article", "Désignation", "Taille", "Qté",
                                        "Site", "Service"}));
    EXPECT_EQ(Ligne(f, 1),
              QStringList({"", "", "", "1000", "GANTS T8", "8", "12", "LYON", "ATELIER"}));
    EXPECT_EQ(Ligne(f, 2),
              QStringList({"", "", "", "1000", "GANTS T8", "8", "12", "LYON", "MAINTENANCE"}));
    // The TOTAL under the gloves sums their two groups, 12 + 12 = 24; row 6 closes the second
    // article with a total of 0.
    EXPECT_EQ(Ligne(f, 3), QStringList({"", "", "TOTAL", "", "", "", "24", "", ""}));
    EXPECT_EQ(Ligne(f, 6), QStringList({"", "", "TOTAL", "", "", "", "0", "", ""}));
    // Every cell of a TOTAL row is bold on the fill 254, 209, 141, while the line above it stays
    // plain.
    for (int c = 0; c <= 8; ++c) {
        f.MSFlexGrid1->SetRow(3);
        f.MSFlexGrid1->SetCol(c);
        EXPECT_TRUE(f.MSFlexGrid1->CellFontBold()) << c;
        EXPECT_EQ(f.MSFlexGrid1->CellBackColor(), forms::Rgb(254, 209, 141)) << c;
        f.MSFlexGrid1->SetRow(2);
        EXPECT_FALSE(f.MSFlexGrid1->CellFontBold()) << c;
    }
    // The computation flags a stock that cannot cover the quantities, and the commit is then
    // refused.
    EXPECT_TRUE(f.StockInsuffisant) << "24 gloves against 10";
    Script().ExpectMsgBox(forms::vbOK, "Stock insuffisant, opération annulée !");
    Click(f, "CmdFixerDotation");
    EXPECT_EQ(Script().Boxes().back().style, 49);
    EXPECT_EQ(Script().Boxes().back().title, "Erreur !");

    // Raising the stock and computing again clears the flag.
    Execute("UPDATE ArticleEnStock SET QteEnStock = 100");
    Click(f, "CmdGenerer");
    EXPECT_FALSE(f.StockInsuffisant);

    // A machine chosen since: the grid no longer shows what would be written.
    Click(f, "Command2");
    Click(f.CheckBox1(1));
    Click(f, "CmdMachAuriseOK");
    Script().ExpectMsgBox(forms::vbOK, "veuillez générer le calcul");
    Click(f, "CmdFixerDotation");
    Click(f, "CmdGenerer"); // nobody may use machine 2
    // Zero lines computed: the commit is refused with a message saying there is no line.
    EXPECT_EQ(f.NbLignesResultat, 0);
    Script().ExpectMsgBox(forms::vbOK, "aucune ligne");
    Click(f, "CmdFixerDotation");

    Click(f, "Command2");
    Click(f, "CmdMachAutoriseSelec");
    Click(f, "CmdGenerer");
    // Counting before lets the check below prove that answering No wrote nothing.
    const std::string avant = Stored("SELECT COUNT(*) FROM Ventes");
    Script().ExpectMsgBox(forms::vbNo, "Attention cette opération est définitive");
    Click(f, "CmdFixerDotation");
    // The question is two lines, the second pushed right by 35 spaces.
    EXPECT_EQ(Script().Boxes().back().text,
              "Attention cette opération est définitive, vous ne pourrez plus l'annuler !\r\n" +
                  QString(35, ' ') + "Etes vous sûr ?");
    EXPECT_EQ(Script().Boxes().back().style, 52);
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM Ventes"), avant);
    Script()
        .ExpectMsgBox(forms::vbYes, "Attention cette opération est définitive")
        .ExpectMsgBox(forms::vbOK, "Dotation enregistrée !");
    Click(f, "CmdFixerDotation");
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM Ventes WHERE TypeMouvement = 1 AND Total = 41.5 AND "
                     "Utilisateur IN ('1000', '1001')"),
              "3")
        << "a header for each of the two employees, beside the fixture's own";
    EXPECT_EQ(Stored("SELECT SUM(Quantite) FROM DetailVente WHERE NumVente > 3"), "26")
        << "12 + 12 gloves, and a pair of shoes each for less than one";
    // The progress bar is hidden once the commit is done.
    EXPECT_FALSE(f.Progression->isVisible());
}

TEST_F(Planificateur, ExportFillsACopyOfTheTemplateAndOpensIt)
{
    const std::string dossier = zad.Folder().Path().string();
    FenDotation& f = Ouvrir();
    Click(f, "CmdSelecSites");
    Periode(f, vb::DateSerial(2024, 3, 1), vb::DateSerial(2024, 3, 31));
    Click(f, "CmdGenerer");

    // Without its template the export says so and writes nothing.
    Script().ExpectMsgBox(forms::vbOK, "1004 ");
    // Command1 exports; without DotationMO.xlsx in the data folder it shows a box carrying 1004,
    // writes no Dotation.xlsx and opens nothing.
    Click(f, "Command1");
    EXPECT_FALSE(std::filesystem::exists(dossier + "/Dotation.xlsx"));
    EXPECT_TRUE(ouverts.empty());

    // With the template in the data folder the export writes Dotation.xlsx beside it and hands
    // that path to OuvrirClasseur.
    std::filesystem::copy_file(HARNIX_ASSETS_DIR "/DotationMO.xlsx", dossier + "/DotationMO.xlsx");
    Click(f, "Command1");
    ASSERT_EQ(ouverts, std::vector<std::string>{dossier + "/Dotation.xlsx"});
    // Grid row 1 lands on sheet row 5, column A for grid column 0; each cell reads as its address,
    // its text and three fields, the last two being the bold flag and the fill, FED18D matching
    // the grid's TOTAL colour.
    EXPECT_EQ(workbook::testing::LireCellules(ouverts[0], "Feuil1",
                                              {"A5", "D5", "E5", "G5", "H5", "I6", "C7", "G7", "K7",
                                               "B7", "J8", "D8", "D10", "A11"}),
              "A5||8|0|-\n"
              "D5|1000|8|0|-\n"
              "E5|GANTS T8|8|0|-\n"
              "G5|12|8|0|-\n"
              "H5|LYON|8|0|-\n"
              "I6|MAINTENANCE|8|0|-\n"
              "C7|TOTAL|8|1|FED18D\n"
              "G7|24|8|1|FED18D\n"
              "K7||10|1|FED18D\n"
              "B7||8|0|-\n"
              "J8||10|0|-\n"
              "D8|1001|8|0|-\n"
              "D10||8|1|FED18D\n"
              "A11||10|0|-\n");
}

// With no program to open the workbook (the desktop's opener answers "no method available"),
// the export says where it saved it.
TEST_F(Planificateur, AnExportNothingOpensSaysWhereTheWorkbookIs)
{
    const std::string dossier = zad.Folder().Path().string();
    std::filesystem::copy_file(HARNIX_ASSETS_DIR "/DotationMO.xlsx", dossier + "/DotationMO.xlsx");
    // xdg-open is replaced by a script that prints the desktop's no-method message and exits 3,
    // and clearing the hook makes the window try to open the workbook itself.
    FakePrograms bin;
    bin.Add("xdg-open", "echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3");
    FenDotation::OuvrirClasseur = nullptr;
    FenDotation& f = Ouvrir();
    Click(f, "CmdSelecSites");
    Periode(f, vb::DateSerial(2024, 3, 1), vb::DateSerial(2024, 3, 31));
    Click(f, "CmdGenerer");
    Script().ExpectMsgBox(forms::vbOK, "Aucun programme n'a pu ouvrir le classeur");
    Click(f, "Command1");
    // A single box, giving the saved path; the workbook is still written.
    ASSERT_EQ(Script().Boxes().size(), 1u);
    EXPECT_EQ(Script().Boxes()[0].text,
              QString::fromStdString("Aucun programme n'a pu ouvrir le classeur. Il est "
                                     "enregistré sous :\r\n" +
                                     dossier + "/Dotation.xlsx"));
    EXPECT_TRUE(std::filesystem::exists(dossier + "/Dotation.xlsx"));
}

// The computation and the export show the wait pointer and draw the window while they run,
// timers waiting; the pointer is back before the workbook is handed to its program.
TEST_F(Planificateur, TheComputationAndTheExportDrawTheWindowWithTheWaitPointer)
{
    const std::string dossier = zad.Folder().Path().string();
    std::filesystem::copy_file(HARNIX_ASSETS_DIR "/DotationMO.xlsx", dossier + "/DotationMO.xlsx");
    // Starting at Hourglass makes the last check fail if the opener is never called.
    enum forms::MousePointer pointeurALOuverture = forms::MousePointer::Hourglass;
    FenDotation::OuvrirClasseur = [&](const std::string&) {
        // Records the pointer in effect when the workbook is handed over.
        pointeurALOuverture = forms::MousePointer();
        return true;
    };
    FenDotation& f = Ouvrir();
    Click(f, "CmdSelecSites");
    Periode(f, vb::DateSerial(2024, 3, 1), vb::DateSerial(2024, 3, 31));
    // Counts the paints that happen while the wait pointer shows; returning false lets every event
    // through to the window.
    struct Temoin : QObject
    {
        int peintures = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            peintures += e->type() == QEvent::Paint &&
                         forms::MousePointer() == forms::MousePointer::Hourglass;
            return false;
        }
    } temoin;
    f.installEventFilter(&temoin);
    int minuteries = 0;
    QTimer minuterie;
    // A 1 ms timer counts the timeouts that fire under the wait pointer; none is expected, so
    // timers do not run during the work.
    QObject::connect(&minuterie, &QTimer::timeout, [&] {
        minuteries += forms::MousePointer() == forms::MousePointer::Hourglass;
    });
    minuterie.start(1);
    for (const char* bouton : {"CmdGenerer", "Command1"}) {
        SCOPED_TRACE(bouton);
        temoin.peintures = 0;
        // The window has to be drawn again as the work begins (uncovered as the button is
        // released).
        const QMetaObject::Connection relache =
            QObject::connect(&forms::testing::Find<QAbstractButton>(f, bouton),
                             &QAbstractButton::released, &f, [&f] { f.update(); });
        Click(f, bouton);
        QObject::disconnect(relache);
        EXPECT_GE(temoin.peintures, 1);
        // The pointer is back to Default after each button.
        EXPECT_EQ(forms::MousePointer(), forms::MousePointer::Default);
    }
    EXPECT_EQ(minuteries, 0);
    EXPECT_EQ(pointeurALOuverture, forms::MousePointer::Default);
    EXPECT_GT(f.MSFlexGrid1->Rows(), 1);
}

TEST_F(Planificateur, QuotaLinesWithoutAPeriodAreReportedAndLeftOut)
{
    // A zero period on article 1001 is reported with its profile and article, and that line is
    // left out of the grid.
    Execute("UPDATE Quota SET Periodicite = 0 WHERE RefArticle = 1001");
    FenDotation& f = Ouvrir();
    Click(f, "CmdSelecSites");
    Periode(f, vb::DateSerial(2024, 3, 1), vb::DateSerial(2024, 3, 31));
    Script().ExpectMsgBox(forms::vbOK, "PRODUCTION, 1001");
    Click(f, "CmdGenerer");
    EXPECT_TRUE(Script().Boxes().back().text.startsWith("GenererDotation\r\nN°: 11 "));
    // Only the gloves remain: their ATELIER and MAINTENANCE groups and their TOTAL.
    EXPECT_EQ(f.NbLignesResultat, 3) << "the gloves' two groups and their TOTAL only";
}

// Names of a usual length read whole in the result grid, and a site's in the criteria list.
TEST_F(Planificateur, NamesReadWholeInTheGrids)
{
    Execute("UPDATE Sites SET NomSite = 'USINE DE NANTES'");
    Execute("UPDATE Services SET NomService = 'ADMINISTRATION'");
    Execute("UPDATE ArticleEnStock SET Designation = 'LUNETTES DE PROTECTION INCOLORES'");
    FenDotation& f = Ouvrir();
    Click(f, "CmdSelecSites");
    Periode(f, vb::DateSerial(2024, 3, 1), vb::DateSerial(2024, 3, 31));
    Click(f, "CmdGenerer");
    ASSERT_GT(f.NbLignesResultat, 0);
    // A text fits when its pixel width plus an 8-pixel margin is within the column width,
    // converted from twips to pixels.
    auto tient = [](const QWidget& grille, const QString& texte, int twips) {
        return grille.fontMetrics().horizontalAdvance(texte) + 8 <= win::TwipsToPixels(twips);
    };
    // Columns 4, 7 and 8 hold the designation, the site and the service.
    for (int c : {4, 7, 8})
        EXPECT_TRUE(
            tient(*f.MSFlexGrid1, f.MSFlexGrid1->TextMatrix(1, c), f.MSFlexGrid1->ColWidth(c)))
            << f.MSFlexGrid1->TextMatrix(1, c).toStdString();
    EXPECT_TRUE(tient(*f.DataGrid3, "USINE DE NANTES", f.DataGrid3->Columns(0).Width()));
}

// A generated company of 120 employees on 30 articles in three profiles: the grid, computed
// twice, holds per article, site and service the statement's quantities rounded half to even and
// summed, with a TOTAL under each article of several groups; the workbook holds every cell of the
// grid, the TOTAL lines bold on their fill.
TEST_F(Planificateur, AGeneratedCompanyIsComputedAndExportedAsTheStatementGives)
{
    // One transaction holds the several hundred inserts.
    zad.Connection().BeginTrans();
    // References 3000 to 3029, family alternating between 3 and 1, size 1 to 4, stock 40 per
    // article number.
    for (int a = 0; a < 30; ++a)
        Execute("INSERT INTO ArticleEnStock (Reference, Designation, Famille, Taille, "
                "NoFournisseur, QteEnStock) VALUES (" +
                std::to_string(3000 + a) + ", 'ARTICLE " + std::to_string(a) + "', " +
                (a % 2 ? "1" : "3") + ", " + std::to_string(1 + a % 4) + ", 1, " +
                std::to_string(a * 40) + ")");
    for (int p = 0; p < 3; ++p) {
        Execute("INSERT INTO ProfileQuota (NoQuota, Profile) VALUES (" + std::to_string(20 + p) +
                ", 'GENERE " + std::to_string(p) + "')");
        // Profile p takes every other article from p; for a = 3, p = 1 the quantity is 1 + 22 % 5
        // = 3 and the period index is 4 % 4 = 0, i.e. 7 days.
        for (int a = p; a < 30; a += 2)
            Execute("INSERT INTO Quota (NoQota, RefArticle, QtePermise, Periodicite) VALUES (" +
                    std::to_string(20 + p) + ", " + std::to_string(3000 + a) + ", " +
                    std::to_string(1 + (a * 7 + p) % 5) + ", " +
                    std::to_string(std::array{7, 30, 45, 90}[size_t(a + p) % 4]) + ")");
    }
    // Badges 5000 to 5119 spread over two sites by e % 2, and over three services and three
    // profiles by e % 3.
    for (int e = 0; e < 120; ++e)
        Execute("INSERT INTO Utilisateurs (NoBadge, Nom, Prenom, Site, Service, Quota) VALUES ('" +
                std::to_string(5000 + e) + "', 'NOM " + std::to_string(e) + "', 'P', " +
                std::to_string(1 + e % 2) + ", " + std::to_string(1 + e % 3) + ", " +
                std::to_string(20 + e % 3) + ")");
    zad.Connection().CommitTrans();

    FenDotation& f = Ouvrir();
    Click(f, "CmdSelecSites");
    // Moves to the second site through the recordset itself before choosing it.
    f.data1->Recordset().MoveNext();
    Click(f, "CmdSelecSites");
    Periode(f, vb::DateSerial(2024, 3, 1), vb::DateSerial(2024, 4, 14));
    // 1 March to 14 April: 31 - 1 + 14 = 44 days.
    ASSERT_EQ(f.NbJours, 44);

    // The lines the grid must show, from the statement's rows.
    ado::Recordset rs;
    // The expected lines come from the same query the window runs, for sites 1 and 2 whole.
    const std::string filtre = CalculDotation::Filtre(
        CalculDotation::ConstruireConditions({{1, 0, 0}, {2, 0, 0}}), std::string());
    rs.Open(CalculDotation::RequeteCalcul(f.NbJours, filtre), zad.Connection());
    std::vector<QStringList> attendu;
    QStringList groupe;
    long quantite = 0, total = 0;
    int groupes = 0;
    // Closing a group stores its summed quantity in column 6 and adds it to the article's total.
    auto fermerGroupe = [&] {
        groupe[6] = QString::number(quantite);
        attendu.push_back(groupe);
        total += quantite;
        quantite = 0;
        ++groupes;
    };
    // Closing an article adds a TOTAL line only when it had more than one group, as the grid does.
    auto fermerArticle = [&] {
        fermerGroupe();
        if (groupes > 1)
            attendu.push_back({"", "", "TOTAL", "", "", "", QString::number(total), "", ""});
        total = 0;
        groupes = 0;
    };
    for (; !rs.Eof(); rs.MoveNext()) {
        auto texte = [&](const char* champ) {
            const vb::Variant valeur = rs[champ].Value();
            return valeur.IsNull() ? QString() : QString::fromStdString(vb::CStr(valeur));
        };
        const QStringList ligne{"",
                                "",
                                "",
                                texte("RefArticle"),
                                texte("Designation"),
                                texte("NomTaille"),
                                "",
                                texte("NomSite"),
                                texte("NomService")};
        // A new reference closes the whole article; a new site or service under the same reference
        // closes only the group; the rows are taken in the query's order.
        if (!groupe.isEmpty() && ligne[3] != groupe[3])
            fermerArticle();
        else if (!groupe.isEmpty() && (ligne[7] != groupe[7] || ligne[8] != groupe[8]))
            fermerGroupe();
        groupe = ligne;
        // Each row's quantity is rounded before summing; lrint in the default rounding mode sends
        // ties to even, so 2.5 gives 2 and 3.5 gives 4.
        quantite += std::lrint(vb::CDbl(rs["Qte"].Value()));
    }
    fermerArticle();
    // Ensures the generated data gives enough lines for the comparison to mean something.
    ASSERT_GT(attendu.size(), 60u);

    // The second computation must replace the first, leaving neither extra rows nor stale cells.
    for (int essai = 0; essai < 2; ++essai) {
        SCOPED_TRACE(essai);
        Click(f, "CmdGenerer");
        ASSERT_EQ(f.NbLignesResultat, int(attendu.size()));
        ASSERT_EQ(f.MSFlexGrid1->Rows(), int(attendu.size()) + 1);
        for (size_t i = 0; i < attendu.size(); ++i)
            ASSERT_EQ(Ligne(f, int(i) + 1), attendu[i]) << i + 1;
    }

    const std::string dossier = zad.Folder().Path().string();
    std::filesystem::copy_file(HARNIX_ASSETS_DIR "/DotationMO.xlsx", dossier + "/DotationMO.xlsx");
    Click(f, "Command1");
    ASSERT_EQ(ouverts.size(), 1u);
    std::vector<std::string> cellules;
    std::string lu;
    for (size_t i = 0; i < attendu.size(); ++i)
        for (int j = 0; j <= 8; ++j) {
            // Line i goes to sheet row i + 5 and column j to letter A + j, e.g. the first line
            // fills A5 to I5.
            const std::string cellule = char('A' + j) + std::to_string(i + 5);
            cellules.push_back(cellule);
            const bool totale = attendu[i][2] == "TOTAL";
            // A TOTAL line is bold and filled from column C onward, while A and B stay plain, as
            // B7 in the export test.
            lu += cellule + "|" + attendu[i][j].toStdString() + "|8|" +
                  (totale && j >= 2 ? "1|FED18D" : "0|-") + "\n";
        }
    EXPECT_EQ(workbook::testing::LireCellules(ouverts[0], "Feuil1", cellules), lu);
}

// A year of sample movements, offered after a question (the generation itself:
// MouvementsMensuelsTest).
TEST_F(Planificateur, OffersTheSampleMovementsAfterItsQuestion)
{
    // With no movements left and badge 1002 removed, the generation starts from a known state.
    Execute("DELETE FROM DetailVente");
    Execute("DELETE FROM Ventes");
    Execute("DELETE FROM Utilisateurs WHERE NoBadge = '1002'");
    FenDotation& f = forms::form<FenDotation>();
    f.Show();
    // Answering No writes nothing; answering Yes writes 72 movements of type 2 and shows no
    // further box.
    Script().ExpectMsgBox(forms::vbNo, "2005");
    Click(*f.CmdMouvementsMensuels);
    EXPECT_EQ(Script().Boxes().back().title, "Confirmation");
    EXPECT_EQ(Script().Boxes().back().style, forms::vbYesNo + forms::vbExclamation);
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM Ventes"), "0");
    Script().ExpectMsgBox(forms::vbYes, "2005");
    Click(*f.CmdMouvementsMensuels);
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM Ventes WHERE TypeMouvement = 2"), "72");
    EXPECT_EQ(Script().Boxes().size(), 2u);
}

} // namespace
