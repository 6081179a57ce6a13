/*
 * Tests for the main window, the about box and the loading window, each run against a fresh
 * program folder that `Programme` fills with its parameters file and databases. The fixture turns
 * the program's end into a `win::EndCalled` exception, so a test can expect the end and keep
 * running. The death tests clear that handler so the child process really ends, and they print
 * what they check from end steps onto stderr. Each test first writes the parameters with
 * `Parametres`, optionally puts the `EtatCA` procedure in place, and only then loads the main
 * window, whose load runs the screen check, the database opening and the upgrade step.
 */
#include "Fixture.h"

#include "harnix/catalogue/FrmStock.h"
#include "harnix/commun/ChoixArticle.h"
#include "harnix/commun/Etats.h"
#include "harnix/commun/FnTundrel.h"
#include "harnix/commun/Global.h"
#include "harnix/commun/Version.h"
#include "harnix/database/Databases.h"
#include "harnix/distribution/FrmConfigMachine.h"
#include "harnix/distribution/FrmVente.h"
#include "harnix/reports/FenCompteRendu.h"
#include "harnix/shell/FenLoading.h"
#include "harnix/shell/FinSurSignal.h"
#include "harnix/shell/FrmAbout.h"
#include "harnix/shell/FrmPrincipal.h"
#include "harnix/staff/FenQuota.h"
#include "harnix/staff/FrmUtilisateur.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/dmo/Dmo.h"
#include "platform/forms/Center.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/Registry.h"
#include "platform/forms/testing/Dialogs.h"
#include "platform/forms/testing/Drive.h"
#include "platform/vb/Convert.h"
#include "platform/win/End.h"
#include "platform/win/ErrorLog.h"
#include "platform/win/Screen.h"
#include "platform/win/Twips.h"

#include <QDir>
#include <QFile>

#include <QThread>
#include <QWindow>
#include <csignal>
#include <cstdio>

#include <gtest/gtest.h>

using namespace forms::testing;
using shelltest::Programme;

namespace {

// The exact text of the box shown when the database cannot be opened; two tests match it in full,
// so it must follow the program's wording character for character.
constexpr const char* PasDeBase = "Pas de base de donnée, l'application va se terminer.";

class FrmPrincipalTest : public WindowTest
{
protected:
    void SetUp() override
    {
        // With this handler every call that would end the program throws `win::EndCalled` instead,
        // which is what the `EXPECT_THROW` checks below rely on.
        win::SetEndHandler(win::ThrowEndCalled);
        // As the start-up does.
        forms::SetAppTitle(Version::ProductName);
    }
    void TearDown() override
    {
        // The base teardown runs before the handler is cleared, so ends that happen while windows
        // unload still throw rather than end the process.
        WindowTest::TearDown();
        win::SetEndHandler({});
        // Several tests narrow the screen; the override goes back to 1280 x 1024 so the next
        // test's load gives no resolution warning.
        win::SetScreenSizeOverride(1280, 1024);
        // Tests set this global address, and the close writes it into the company row, so a value
        // left behind would leak into later tests.
        Global::AdresseEmail.clear();
    }

    // The stored procedure is there already, so that the upgrade step reports nothing.
    void AvecEtatCA() { programme.AjouterProcedure("EtatCA", "ancien texte"); }

    // The first call loads the window, and that load is what shows boxes or ends the program;
    // later calls return the same window until `forms::UnloadAll`.
    FrmPrincipal& Charger() { return forms::form<FrmPrincipal>(); }

    // At the end of the process, writes the company's address as the file holds it.
    void NoterAdresseALaFin()
    {
        // Runs as the process ends, after the close has saved or failed to save; the line printed
        // is what the death tests match, with empty brackets for a null column.
        win::AddEndStep([this] {
            const vb::Variant adresse = programme.Societe("AdEmail");
            std::fprintf(stderr, "AdEmail: [%s]\n",
                         adresse.IsNull() ? "" : vb::CStr(adresse).c_str());
        });
    }

    // The main window shown, in a process that really ends (a death test's).
    FrmPrincipal& ChargerPourFinir()
    {
        AvecEtatCA();
        programme.Parametres();
        // The end handler is cleared so the end really ends the process; this helper is only meant
        // to be called inside an `EXPECT_EXIT` child.
        win::SetEndHandler({});
        FrmPrincipal& f = Charger();
        f.Show();
        return f;
    }

    Programme programme;
};

TEST_F(FrmPrincipalTest, OpensOnTheCompanyRowWithItsButtons)
{
    // Only three icon files are put in the folder, one under an upper-case name. The checks below
    // expect three buttons to get an icon and two to stay without one.
    programme.CopierAsset("icon/door02.gif", "icon/door02.gif");
    programme.CopierAsset("icon/fonts.gif", "icon/Fonts.GIF");
    programme.CopierAsset("icon/wrench.ico", "icon/wrench.ico");
    programme.Parametres();
    FrmPrincipal& f = Charger();
    f.Show();
    EXPECT_TRUE(Script().Boxes().empty());
    EXPECT_EQ(f.Caption(), "Gestion de");
    // The reports path is built from the program's folder and keeps its trailing slash.
    EXPECT_EQ(Global::CheminRapports, programme.Chemin() + "/RPT SQL/");
    EXPECT_FALSE(f.SSPanelInfoCom->isVisible());
    EXPECT_EQ(f.TextNom->Text(), "ATELIERS DU RHONE");
    EXPECT_EQ(f.TextTel->Text(), "04 72 00 00 00");

    EXPECT_FALSE(f.CmdClose->icon().isNull());
    EXPECT_FALSE(f.CmdFamilles->icon().isNull());
    EXPECT_FALSE(f.CmdMachines->icon().isNull());
    EXPECT_TRUE(f.CmdReport->icon().isNull());
    EXPECT_TRUE(f.CmdStock->icon().isNull());

    // Only the windows that exist can be opened.
    for (QWidget* b :
         {f.CmdStock, f.CmdFournissueur, f.CmdFamilles, f.CmdTailles, f.CmdEmplacement, f.CmdSites,
          f.CmdBadgeMainten, f.CmdApropos, f.CmdInfoCom, f.CmdClose, f.CmdComptoir, f.CmdVente,
          f.CmdMouvementStock, f.CmdProfile, f.CmdReport, f.CmdMachines, f.CmdDotation})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();

    // The article window is loaded, hidden, by the main window's load.
    ASSERT_TRUE(forms::IsLoaded<FrmStock>());
    EXPECT_FALSE(forms::form<FrmStock>().isVisible());

    // The button panel is centred on the screen's available area, which the window takes.
    EXPECT_EQ(f.SSpanel1->x(), (forms::AvailableArea(&f).width() - f.SSpanel1->width()) / 2);
    // The frame, not just the client area, equals the available area, so the window fills it
    // exactly.
    EXPECT_EQ(f.frameGeometry(), forms::AvailableArea(&f));
}

// The subsystems reach the article picker and the reports only through what the main window
// installs.
TEST_F(FrmPrincipalTest, InstallsThePickerAndTheReportsForTheSubsystems)
{
    programme.Parametres();
    // Both hooks are reset to null first, so what is read below can only come from this main
    // window's load.
    ChoixArticle::DefinirFenetre(nullptr);
    Etats::DefinirFenetre(nullptr);
    Charger();
    EXPECT_EQ(ChoixArticle::Chargee(), &forms::form<FrmStock>());
    // The reports window is not loaded by the main window's load. `Etats::Fenetre()` loads it on
    // demand, so the order of the last three checks matters: `Chargee` stays null until `Fenetre`
    // has been called.
    EXPECT_FALSE(forms::IsLoaded<FenCompteRendu>());
    EXPECT_EQ(Etats::Chargee(), nullptr);
    EXPECT_EQ(Etats::Fenetre(), &forms::form<FenCompteRendu>());
    EXPECT_EQ(Etats::Chargee(), &forms::form<FenCompteRendu>());
}

TEST_F(FrmPrincipalTest, ButtonsOpenTheirWindowsAsTheyShould)
{
    AvecEtatCA();
    programme.Parametres();
    FrmPrincipal& f = Charger();
    f.Show();

    // Modal windows are owned by the main window; the company panel is hidden first.
    struct Cas
    {
        QWidget* bouton;
        const char* fenetre;
        bool cachePanneau;
    };
    for (const Cas& c :
         {Cas{f.CmdFamilles, "FenFamille", true}, Cas{f.CmdTailles, "FenTailles", true},
          Cas{f.CmdSites, "FenSites", true}, Cas{f.CmdFournissueur, "FenFournisseur", true},
          Cas{f.CmdBadgeMainten, "FenBadgeMaintenance", true},
          Cas{f.CmdComptoir, "FenComptoir", true}, Cas{f.CmdVente, "FrmVente", true},
          Cas{f.CmdMouvementStock, "frmMouvtStock", true}, Cas{f.CmdProfile, "FenQuota", true},
          Cas{f.CmdReport, "FenCompteRendu", true}, Cas{f.CmdMachines, "FrmConfigMachine", true},
          Cas{f.CmdDotation, "FenDotation", true}, Cas{f.CmdApropos, "frmAbout", false}}) {
        // The company panel is shown again before each button, so the callback can see whether
        // this button hid it.
        f.CmdInfoCom_Click();
        std::string vu;
        // The callback runs when the next modal window is shown. Hiding the window lets the click
        // return and the loop go on; `vu` stays empty when no modal opened.
        OnNextModal([&](forms::Form& modale) {
            vu = modale.objectName().toStdString();
            // The modal must be transient for the main window, which is how ownership shows at the
            // window-system level.
            EXPECT_EQ(modale.windowHandle()->transientParent(), f.windowHandle()) << c.fenetre;
            EXPECT_EQ(f.SSPanelInfoCom->isVisible(), !c.cachePanneau) << c.fenetre;
            // The reports window opens without the busy pointer.
            if (vu == "FenCompteRendu") {
                EXPECT_EQ(forms::MousePointer(), forms::MousePointer::Default);
            }
            modale.Hide();
        });
        Click(f, c.bouton->objectName());
        EXPECT_EQ(vu, c.fenetre);
    }

    // The issue history and the reports window give the main window back when they unload.
    f.setEnabled(false);
    forms::form<FrmVente>().Unload();
    EXPECT_TRUE(f.isEnabled());
    f.setEnabled(false);
    forms::form<FenCompteRendu>().Unload();
    EXPECT_TRUE(f.isEnabled());

    // The machine configuration opens out of configuration mode.
    forms::form<FrmConfigMachine>().ModeConfig = true;
    OnNextModal([](forms::Form& modale) { modale.Hide(); });
    Click(f, "CmdMachines");
    EXPECT_FALSE(forms::form<FrmConfigMachine>().ModeConfig);

    // The profiles window opened from here works on all profiles, not for one employee.
    forms::form<FenQuota>().DepuisFenUtilisateur = true;
    OnNextModal([](forms::Form& modale) { modale.Hide(); });
    Click(f, "CmdProfile");
    EXPECT_FALSE(forms::form<FenQuota>().DepuisFenUtilisateur);

    // The article window and the employee register are shown modeless.
    Click(f, "CmdStock");
    EXPECT_TRUE(forms::form<FrmStock>().isVisible());
    Click(f, "CmdEmplacement");
    EXPECT_TRUE(forms::form<FrmUtilisateur>().isVisible());
}

TEST_F(FrmPrincipalTest, WarnsOnceOnAScreenNarrowerThan1024Pixels)
{
    programme.Parametres();
    // 1024 is the smallest width without a warning and 1023 the largest with one, so these two
    // widths pin the boundary.
    for (int largeur : {1024, 1023}) {
        // This clears the boxes and expectations left by the previous width, so each count starts
        // from zero.
        Script().Reset();
        win::SetScreenSizeOverride(largeur, 768);
        if (largeur < 1024)
            Script().ExpectMsgBox(forms::vbOK, "La résolution de l'écran doit être au moin de "
                                               "1024 x 768.\rVeuillez configurer votre écran");
        Charger();
        ASSERT_EQ(Script().Boxes().size(), largeur < 1024 ? 1u : 0u) << largeur;
        if (largeur < 1024) {
            EXPECT_EQ(Script().Boxes()[0].style, forms::vbOKOnly + forms::vbExclamation);
            EXPECT_EQ(Script().Boxes()[0].title, "Attention");
        }
        // Unloading everything and letting the events run makes the next `Charger` load the window
        // anew and repeat the check.
        forms::UnloadAll();
        ProcessEvents();
    }
}

TEST_F(FrmPrincipalTest, AllocationButtonShowsOnlyForOUI)
{
    // Only the exact upper-case value shows the button, since lower-case "oui" hides it. A file
    // without the key shows it too, so the button is visible by default.
    const struct
    {
        QByteArray ini;
        bool visible;
    } cas[] = {
        {"[APPLICATION]\r\nDotation=OUI\r\n", true},
        {"[APPLICATION]\r\nDotation=oui\r\n", false},
        {"[APPLICATION]\r\nDotation=NON\r\n", false},
        {"", true},
    };
    for (const auto& c : cas) {
        programme.Parametres(c.ini);
        FrmPrincipal& f = Charger();
        // `isHidden` is used rather than `isVisible`, because the window is never shown here.
        EXPECT_EQ(!f.CmdDotation->isHidden(), c.visible) << c.ini.toStdString();
        forms::UnloadAll();
        ProcessEvents();
    }
}

TEST_F(FrmPrincipalTest, UpgradeStepRunsOnlyBelowLevelOne)
{
    programme.Parametres();
    // The level is the first three characters of VD. When they count below one, including
    // non-digits, an empty text or null, they become "001" and the rest is kept: "000xyz" gives
    // "001xyz" and "00a1234" gives "0011234". "002" and "123456" stay as they are.
    const struct
    {
        vb::Variant avant;
        const char* apres;
    } cas[] = {
        {"001abc", "001abc"}, {"002", "002"},
        {"123456", "123456"}, {"abc", "001"},
        {"", "001"},          {vb::Variant::Null(), "001"},
        {"000xyz", "001xyz"}, {"00a1234", "0011234"},
    };
    for (const auto& c : cas) {
        // The procedures table is dropped before each case, so `AvecEtatCA` puts back only the old
        // text and any rewrite is this load's.
        programme.Executer("DROP TABLE IF EXISTS " + std::string(dmo::ProceduresTable));
        AvecEtatCA();
        programme.Executer(
            "UPDATE InfoSociete SET VD = " +
            (c.avant.IsNull() ? std::string("NULL") : "'" + c.avant.StringValue() + "'"));
        Charger();
        EXPECT_TRUE(Script().Boxes().empty());
        EXPECT_EQ(vb::CStr(programme.Societe("VD")), c.apres) << vb::CStr(c.avant);
        // The procedure is rewritten only when the step ran: the result starts with "001" but the
        // value before did not. For "001abc" nothing changes, while "abc" rewrites it.
        const bool mis =
            std::string(c.apres).starts_with("001") &&
            !(c.avant.Type() == vb::VarType::String && c.avant.StringValue().starts_with("001"));
        // `Procedures()` lists each procedure as "name=text" followed by a newline.
        EXPECT_EQ(programme.Procedures(),
                  std::string("EtatCA=") + (mis ? FrmPrincipal::ProcedureEtatCA : "ancien texte") +
                      "\n");
        forms::UnloadAll();
        ProcessEvents();
    }
}

TEST_F(FrmPrincipalTest, UpgradeStepStampsTheLevelEvenWhenTheServerFails)
{
    // A database never upgraded has no procedure to remove: that is reported, then it is made.
    programme.Parametres();
    programme.Executer("UPDATE InfoSociete SET VD = NULL");
    Script().ExpectMsgBox(forms::vbOK, "EffacerStoredProcedure");
    Charger();
    EXPECT_EQ(Script().Boxes().size(), 1u);
    EXPECT_EQ(programme.Procedures(),
              std::string("EtatCA=") + FrmPrincipal::ProcedureEtatCA + "\n");
    EXPECT_EQ(vb::CStr(programme.Societe("VD")), "001");
    forms::UnloadAll();
    ProcessEvents();

    // With the server elsewhere, both the removal and the check of the procedure fail and are each
    // reported, yet VD still becomes "001".
    programme.Parametres("[Base de donnée]\r\nServeur=AILLEURS\\ZAD\r\n");
    programme.Executer("UPDATE InfoSociete SET VD = 'x'");
    Script()
        .ExpectMsgBox(forms::vbOK, "EffacerStoredProcedure")
        .ExpectMsgBox(forms::vbOK, "VerifierStoredProcedure");
    Charger();
    EXPECT_EQ(vb::CStr(programme.Societe("VD")), "001");
}

TEST_F(FrmPrincipalTest, WithoutTheDatabaseTheProgramEnds)
{
    QFile::remove(QString::fromStdString(programme.Fichier("zad.MDB")));
    programme.Parametres();
    win::SetScreenSizeOverride(800, 600);
    // The resolution warning comes first and the database box second, which is why the test checks
    // the box at index 1.
    Script().ExpectMsgBox(forms::vbOK, "La résolution").ExpectMsgBox(forms::vbOK, PasDeBase);
    // The database failure ends the program during the load, so `Charger` throws rather than
    // returning a window.
    EXPECT_THROW(Charger(), win::EndCalled);
    ASSERT_EQ(Script().Boxes().size(), 2u);
    EXPECT_EQ(Script().Boxes()[1].text, PasDeBase);
    EXPECT_EQ(Script().Boxes()[1].style, forms::vbOKOnly);
    EXPECT_EQ(Script().Boxes()[1].title, "Harnix");
}

TEST_F(FrmPrincipalTest, AWrongPasswordEndsTheProgramToo)
{
    // The only change is this password key in the database section; opening then fails as with no
    // database at all.
    programme.Parametres("[Base de donnée]\r\nP=1\r\n");
    Script().ExpectMsgBox(forms::vbOK, PasDeBase);
    EXPECT_THROW(Charger(), win::EndCalled);
}

TEST_F(FrmPrincipalTest, ACompanyTableWithoutRowIsReportedAndTheWindowShows)
{
    programme.Parametres();
    programme.Executer("DELETE FROM InfoSociete");
    // A missing company row is reported with the load's context and an error number, yet the
    // window still shows.
    Script().ExpectMsgBox(forms::vbOK, "Form load frm principale");
    FrmPrincipal& f = Charger();
    f.Show();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(Script().Boxes()[0].text.startsWith("Form load frm principale\r\nN°: 3021 "));
}

TEST_F(FrmPrincipalTest, CompanyPanelFiltersItsKeys)
{
    AvecEtatCA();
    programme.Parametres();
    FrmPrincipal& f = Charger();
    f.Show();
    Click(f, "CmdInfoCom");
    ASSERT_TRUE(f.SSPanelInfoCom->isVisible());
    const struct
    {
        const char* nom;
        const char* tape;
        const char* resultat;
    } cas[] = {
        {"TextTel", "01 ab-23", "01 23"},      {"TextTel", "45\b", "4"},
        {"TextFax", "x9 8.", "9 8"},           {"TextNom", "dupont é", "DUPONT É"},
        {"TextAdd", "12, rue b", "12, rue b"}, {"TextCP", "69a", "69a"},
    };
    for (const auto& c : cas) {
        auto& texte = Find<forms::BoundText>(f, c.nom);
        texte.SetText("");
        Type(texte, c.tape);
        EXPECT_EQ(texte.Text(), c.resultat) << c.nom << " " << c.tape;
    }
}

TEST_F(FrmPrincipalTest, OkSavesTheCompanyRowAndHidesThePanel)
{
    programme.Parametres();
    FrmPrincipal& f = Charger();
    f.Show();
    Click(f, "CmdInfoCom");
    // The company panel is centred vertically in the available area, as the button panel is
    // centred horizontally.
    EXPECT_EQ(f.SSPanelInfoCom->y(),
              (forms::AvailableArea(&f).height() - f.SSPanelInfoCom->height()) / 2);
    f.TextVille->SetText("");
    Type(*f.TextVille, "VILLEURBANNE");
    Click(f, "cmdOK");
    EXPECT_FALSE(f.SSPanelInfoCom->isVisible());
    EXPECT_EQ(vb::CStr(programme.Societe("Ville")), "VILLEURBANNE");
}

TEST_F(FrmPrincipalTest, AFailingSaveIsReportedAndKeepsThePanelOpen)
{
    programme.Parametres();
    FrmPrincipal& f = Charger();
    f.Show();
    // This trigger refuses every update of the company row, so the save fails at the database.
    programme.Executer("CREATE TRIGGER refus BEFORE UPDATE ON InfoSociete "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    Click(f, "CmdInfoCom");
    f.TextVille->SetText("");
    Type(*f.TextVille, "GRENOBLE");
    Script().ExpectMsgBox(forms::vbOK, "cmdOK_Click");
    Click(f, "cmdOK");
    // After the failed save the panel stays open with the typed text, and the stored town keeps
    // its former value.
    EXPECT_TRUE(f.SSPanelInfoCom->isVisible());
    EXPECT_EQ(f.TextVille->Text(), "GRENOBLE");
    EXPECT_EQ(vb::CStr(programme.Societe("Ville")), "LYON");
}

TEST_F(FrmPrincipalTest, ClosingStoresTheLastAddressAndEndsTheProgram)
{
    programme.Parametres();
    FrmPrincipal& f = Charger();
    f.Show();
    Global::AdresseEmail = "achats@exemple.fr";
    // The close writes the global address into the company row before it ends the program.
    EXPECT_THROW(f.CmdClose_Click(), win::EndCalled);
    EXPECT_EQ(vb::CStr(programme.Societe("AdEmail")), "achats@exemple.fr");
}

TEST_F(FrmPrincipalTest, ClosingSavesTheArticleCardsPendingEdit)
{
    AvecEtatCA();
    programme.Parametres();
    FrmPrincipal& f = Charger();
    f.Show();
    FrmStock& stock = forms::form<FrmStock>();
    // `Text2(0)` holds the card's reference and `Text2(1)` its designation. The edit is left
    // pending, not saved, so only the close can store it.
    const std::string reference = stock.Text2(0).Text().toStdString();
    ASSERT_FALSE(reference.empty());
    stock.Text2(1).SetText("CASQUE ANTIBRUIT");
    EXPECT_THROW(f.CmdClose_Click(), win::EndCalled);

    ado::Connection cn;
    cn.Open(Global::ChaineConnexion);
    ado::Recordset rs;
    rs.Open("select Designation from ArticleEnStock where Reference=" + reference, cn);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(vb::CStr(rs["Designation"].Value()), "CASQUE ANTIBRUIT");
}

// The card's edit refused because another workstation changed the article: said, and the
// program ends all the same.
TEST_F(FrmPrincipalTest, ClosingReportsTheArticleCardsRefusedEditAndEnds)
{
    AvecEtatCA();
    programme.Parametres();
    FrmPrincipal& f = Charger();
    f.Show();
    FrmStock& stock = forms::form<FrmStock>();
    const std::string reference = stock.Text2(0).Text().toStdString();
    ASSERT_FALSE(reference.empty());
    stock.Text2(1).SetText("CASQUE ANTIBRUIT");
    // Another workstation's change, simulated behind the card's back, makes the card's own save be
    // refused at close.
    programme.Executer("UPDATE ArticleEnStock SET Designation = 'AUTRE POSTE' WHERE Reference=" +
                       reference);
    Script().ExpectMsgBox(forms::vbOK, "La modification n'a pas été enregistrée.");
    EXPECT_THROW(f.CmdClose_Click(), win::EndCalled);
    // This fails the test if the expected box was never shown, since a missing box would not show
    // up otherwise.
    Script().VerifyAllAnswered();
}

TEST_F(FrmPrincipalTest, ClosingEndsTheProgramEvenWhenTheSaveFails)
{
    programme.Parametres();
    FrmPrincipal& f = Charger();
    f.Show();
    programme.Executer("CREATE TRIGGER refus BEFORE UPDATE ON InfoSociete "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    Global::AdresseEmail = "achats@exemple.fr";
    EXPECT_THROW(f.CmdClose_Click(), win::EndCalled);
    // Even with the company save refused by the trigger, the close shows no box, stores nothing
    // and still ends.
    EXPECT_TRUE(Script().Boxes().empty());
    EXPECT_TRUE(programme.Societe("AdEmail").IsNull());
}

TEST_F(FrmPrincipalTest, AWindowThatCannotLoadEndsTheProgramWithTheRuntimesReport)
{
    // The real end of the program, in a child process of the test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            AvecEtatCA();
            programme.Parametres();
            database::CreateMainten(programme.Fichier("MAINTEN.MDB"));
            // As the start-up does.
            win::SetErrorLogWriter(FnTundrel::LogErreurNonTraitee);
            win::SetEndHandler({});
            FrmPrincipal& f = Charger();
            f.Show();
            // The issue history's load has no trap of its own, nor has the button.
            QFile::rename(QString::fromStdString(programme.Fichier("zad.MDB")),
                          QString::fromStdString(programme.Fichier("zad.MDB.ailleurs")));
            win::AddEndStep([this] {
                // Run at the end: prints each recorded box with its title, style and the mouse
                // pointer, then each row logged into the maintenance database's `Erreurs` table.
                // The expected output below matches these lines.
                for (const RecordedBox& box : Script().Boxes())
                    std::fprintf(stderr, "box [%s] %d pointer %d: %s\n",
                                 box.title.toStdString().c_str(), box.style,
                                 static_cast<int>(forms::MousePointer()),
                                 box.text.toStdString().c_str());
                ado::Connection cn;
                cn.Open(database::ConnectionString(programme.Fichier("MAINTEN.MDB")));
                ado::Recordset rs;
                for (rs.Open("SELECT * FROM Erreurs", cn); !rs.Eof(); rs.MoveNext())
                    std::fprintf(stderr, "log %s / %s\n", vb::CStr(rs["Contexte"].Value()).c_str(),
                                 vb::CStr(rs["Erreur"].Value()).c_str());
            });
            Script().ExpectMsgBox(forms::vbOK);
            Click(f, "CmdVente");
            std::fprintf(stderr, "still running\n");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(forms::UntrappedErrorExitCode),
        "box \\[Harnix\\] 16 pointer 0: Erreur d'exécution '-2147467259 \\(80004005\\)':\r\n\r\n"
        "[^\n]*zad.MDB[^\n]*\n"
        "log Erreur d'exécution / N°: -2147467259 [^\n]*zad.MDB");
}

TEST_F(FrmPrincipalTest, AfterQuitterTheFolderHoldsTheDatabasesAlone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            FrmPrincipal& f = ChargerPourFinir();
            // Windows that have written through their record sets are still loaded.
            Click(f, "CmdInfoCom");
            Type(*f.TextVille, "X");
            Click(f, "cmdOK");
            Global::AdresseEmail = "achats@exemple.fr";
            win::AddEndStep([this] {
                // These are SQLite's side files for a database; an empty list means every
                // connection was closed before the end.
                const QStringList journaux =
                    QDir(programme.dossier.Path())
                        .entryList({"*-wal", "*-shm", "*-journal"}, QDir::Files | QDir::Hidden);
                std::fprintf(stderr, "journals: [%s]\n", journaux.join(' ').toStdString().c_str());
            });
            Click(f, "CmdClose");
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "journals: \\[\\]\n");
}

// Asked to end by the system (a shutdown, a closed terminal, Ctrl+C), the program ends as
// "Quitter" ends it: the company row is saved and every connection closed.
TEST_F(FrmPrincipalTest, ASignalToEndEndsAsQuitterDoes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each signal gets its own child process, and the trace names which one failed.
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                ChargerPourFinir();
                NoterAdresseALaFin();
                Global::AdresseEmail = "achats@exemple.fr";
                Global::TerminerSurSignal();
                raise(signal);
                for (int i = 0; i < 200; ++i) {
                    // The end runs from the event loop, so events are processed for up to 200 x 10
                    // ms = 2 s before the child gives up with code 3.
                    ProcessEvents();
                    QThread::msleep(10);
                }
                std::_Exit(3);
            },
            ::testing::ExitedWithCode(0), "AdEmail: \\[achats@exemple.fr\\]");
    }
}

// The company row changed by another workstation since the main window read it: its save at the
// end is refused, and the program still ends.
TEST_F(FrmPrincipalTest, ARefusedSaveOfTheCompanyRowStillLetsTheProgramEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            FrmPrincipal& f = ChargerPourFinir();
            NoterAdresseALaFin();
            programme.Executer("UPDATE InfoSociete SET AdEmail = 'autre@exemple.fr'");
            Global::AdresseEmail = "achats@exemple.fr";
            Click(f, "CmdClose");
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "AdEmail: \\[autre@exemple.fr\\]");
}

TEST_F(FrmPrincipalTest, ActivationPutsThePointerBackToNormal)
{
    programme.Parametres();
    FrmPrincipal& f = Charger();
    // The pointer is forced to the hourglass so the activation alone must bring it back.
    forms::SetMousePointer(forms::MousePointer::Hourglass);
    f.Form_Activate();
    EXPECT_EQ(forms::MousePointer(), forms::MousePointer::Default);
}

TEST_F(FrmPrincipalTest, NetworkDriveIsAWritableFolder)
{
    programme.Parametres();
    FrmPrincipal& f = Charger();
    // The first folder exists and is writable, while the second does not exist; the call's result
    // follows the folder.
    EXPECT_TRUE(f.ConnecterLecteurReseau(programme.Chemin(), "pw", "\\\\serveur\\partage"));
    EXPECT_FALSE(f.ConnecterLecteurReseau(programme.Chemin() + "/absent", "pw", "\\\\s\\p"));
}

using AboutTest = FrmPrincipalTest;

TEST_F(AboutTest, ShowsTheProgramsIdentity)
{
    programme.Parametres();
    FrmPrincipal& f = Charger();
    f.Show();
    ShowModal(
        forms::form<frmAbout>(),
        [&] {
            frmAbout& a = forms::form<frmAbout>();
            EXPECT_EQ(a.Caption(), "A propos de Harnix");
            EXPECT_EQ(a.lblVersion->Caption(), "Version 3.0.164");
            EXPECT_EQ(a.lblTitle->Caption(), "Gestion de stock d'E.P.I.");
            EXPECT_EQ(a.lblDescription->Caption(), "");
            EXPECT_EQ(a.Label1->Caption(), frmAbout::AdresseWeb);
            // The about box's size is in twips.
            EXPECT_EQ(a.Width(), 6600);
            EXPECT_EQ(a.Height(), 3465);
            Click(a, "cmdOK");
        },
        &f);
    // OK unloads the box, not just hides it.
    EXPECT_FALSE(forms::IsLoaded<frmAbout>());
}

TEST_F(AboutTest, UpdateButtonWithoutTheUpdaterDoesNothing)
{
    programme.Parametres();
    frmAbout& a = forms::form<frmAbout>();
    // No updater file is in the folder here, so the button shows no box, does not end, and leaves
    // the box loaded.
    EXPECT_NO_THROW(a.Command1_Click());
    EXPECT_TRUE(Script().Boxes().empty());
    EXPECT_TRUE(forms::IsLoaded<frmAbout>());
}

TEST_F(AboutTest, UpdateButtonStartsTheUpdaterAndEndsAtOnce)
{
    programme.Parametres();
    Global::AdresseEmail = "pas@enregistre.fr";
    const QString marque = programme.dossier.FilePath("lance");
    // The script writes its working directory and its argument count into the marker file.
    const QString updater = programme.dossier.Write("revanto", "#!/bin/sh\necho \"$PWD $#\" > '" +
                                                                   marque.toUtf8() + "'\n");
    QFile::setPermissions(updater, QFile::permissions(updater) | QFile::ExeOwner);
    FrmPrincipal& f = Charger();
    f.Show();
    frmAbout& a = forms::form<frmAbout>();
    // The button starts the updater and ends at once; the updater runs on its own, so the marker
    // is awaited for up to 100 x 20 ms = 2 s.
    EXPECT_THROW(a.Command1_Click(), win::EndCalled);
    for (int i = 0; i < 100 && !QFile::exists(marque); ++i)
        QThread::msleep(20);
    QFile lu(marque);
    ASSERT_TRUE(lu.open(QIODevice::ReadOnly));
    // The updater runs from the program's folder with no arguments.
    EXPECT_EQ(lu.readAll().trimmed(), programme.dossier.Path().toUtf8() + " 0");
    // The main window's closing steps did not run.
    EXPECT_TRUE(programme.Societe("AdEmail").IsNull());
}

TEST_F(AboutTest, AnUpdaterThatCannotStartIsReported)
{
    programme.Parametres();
    // A file under the capitalised name that is not a program. Starting it fails, and the failure
    // is reported with the button's context instead of ending.
    programme.dossier.Write("Revanto", "pas un programme");
    frmAbout& a = forms::form<frmAbout>();
    Script().ExpectMsgBox(forms::vbOK, "Command1_Click");
    EXPECT_NO_THROW(a.Command1_Click());
}

using LoadingTest = FrmPrincipalTest;

TEST_F(LoadingTest, TakesTheSizeOfItsPanelAndShowsTheVersion)
{
    FenLoading& l = forms::form<FenLoading>();
    l.Show();
    EXPECT_EQ(l.Caption(), "Loading ZAD");
    // The window takes its panel's size, both sides in twips.
    EXPECT_EQ(l.Width(), forms::WidthTwips(*l.SSPanel1));
    EXPECT_EQ(l.Height(), forms::HeightTwips(*l.SSPanel1));
    EXPECT_EQ(l.lblVersion->Caption(), "Version 3.0.164");
    EXPECT_EQ(l.lblTitle->Caption(), "Gestion de stock d'E.P.I.");
    // Showing the loading window sets the hourglass pointer.
    EXPECT_EQ(forms::MousePointer(), forms::MousePointer::Hourglass);
}

} // namespace
