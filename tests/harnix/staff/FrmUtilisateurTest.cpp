/*
 * Exercises the employee register FrmUtilisateur on the fixture's database: filling of its lists,
 * moving between employees, adding under each numbering mode (counter, EAN13 placeholder, serial
 * reader), saving, deleting, searching, the machines panel and the profile detail. Every test
 * opens the form through Ouvrir, which runs Show and then Form_Activate, because the lists and the
 * current employee are only set up by the activation. Changes made behind the form's back go
 * straight to the file through Execute, and results are checked both in the form's own recordset
 * (Courant) and in the stored rows (Champ, Stored). Message boxes are scripted with
 * Script().ExpectMsgBox before the click that raises them, and in the order they appear.
 */
#include "harnix/staff/FrmUtilisateur.h"

#include "tests/harnix/staff/StaffFixture.h"
#include "tests/platform/comm/Pty.h"

#include "harnix/magasin/CodeBadge.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Registry.h"

#include <QApplication>

namespace {

using forms::testing::Click;
using forms::testing::Script;
using forms::testing::Type;

// Fixture whose helpers all work on the form returned by forms::form<FrmUtilisateur>() and on the
// file's Utilisateurs table.
class Registre : public staff::testing::StaffTest
{
protected:
    // The explicit Form_Activate matters: a test that later calls Form_Activate again relies on it
    // reading the lists and employees anew.
    FrmUtilisateur& Ouvrir()
    {
        FrmUtilisateur& f = forms::form<FrmUtilisateur>();
        f.Show();
        f.Form_Activate();
        return f;
    }

    // Makes the employee of that badge the current one, as a click in the grid would.
    void Aller(FrmUtilisateur& f, const std::string& badge)
    {
        // The Find runs on a handle to the form's recordset, searching forward from the first
        // bookmark, so it moves the form's current employee.
        ado::Recordset rs = f.data1->Recordset();
        rs.Find("NoBadge = '" + badge + "'", 0, ado::adSearchForward, ado::adBookmarkFirst);
        // An ASSERT inside a void helper returns from the helper only; the calling test goes on
        // after a failed find.
        ASSERT_FALSE(rs.Eof()) << badge;
    }

    std::string Courant(FrmUtilisateur& f, const char* champ)
    {
        // Reads the form's current record, which may hold edits not yet stored, unlike Champ.
        return database::testing::Text(f.data1->Recordset()[champ].Value());
    }

    std::string Champ(const std::string& badge, const std::string& champ)
    {
        // Reads what reached the file; the tests expect the texts "Null" for a null column and
        // "(no row)" when the badge has no row.
        return Stored("SELECT " + champ + " FROM Utilisateurs WHERE NoBadge = '" + badge + "'");
    }

    static QStringList Entrees(const forms::ComboBox& c)
    {
        // Collects the entries in index order, so the comparisons check order as well as content.
        QStringList entrees;
        for (int i = 0; i < c.ListCount(); ++i)
            entrees << c.List(i);
        return entrees;
    }
};

TEST_F(Registre, FillsItsListsAndShowsTheCurrentEmployee)
{
    FrmUtilisateur& f = Ouvrir();
    EXPECT_EQ(f.Caption(), "Gestion des salariés");
    EXPECT_EQ(Entrees(*f.Combo1), QStringList({"LYON", "NANTES"}));
    EXPECT_EQ(Entrees(*f.Combo3), QStringList({"PRODUCTION", "BUREAU"}));
    EXPECT_EQ(Entrees(*f.Combo4), QStringList({"8", "9"}));
    EXPECT_EQ(Entrees(*f.Combo5), QStringList({"41", "42"})) << "sizes in their display order";
    EXPECT_EQ(f.DBGrid1->Columns(0).Caption(), "No Matricule ");
    EXPECT_EQ(f.DBGrid1->Columns(9).Caption(), "Accès Machine");

    // MARTIN: site LYON, service ATELIER, profile PRODUCTION, shoe 42, glove 8.
    EXPECT_EQ(f.Text2(0).text(), "1000");
    EXPECT_EQ(f.Text2(1).text(), "MARTIN");
    EXPECT_EQ(f.Text2(2).text(), "Jean");
    // The service list holds only the services of the current employee's site, which is why
    // ATELIER is at index 1.
    EXPECT_EQ(Entrees(*f.Combo2), QStringList({"MAINTENANCE", "ATELIER"}));
    const std::pair<forms::ComboBox*, int> choix[] = {
        {f.Combo1, 0}, {f.Combo2, 1}, {f.Combo3, 0}, {f.Combo4, 0}, {f.Combo5, 1}};
    for (const auto& [combo, index] : choix)
        EXPECT_EQ(combo->ListIndex(), index) << combo->objectName().toStdString();
}

TEST_F(Registre, AnEmployeeWithoutSiteOrProfileIsListedWithNothingChosen)
{
    FrmUtilisateur& f = Ouvrir();
    // The fixture's three employees are all listed, including the one without site or profile.
    EXPECT_EQ(f.data1->Recordset().RecordCount(), 3);
    Aller(f, "1002");
    EXPECT_EQ(f.Text2(1).text(), "DUPONT");
    // The services list depends on the site, so an employee without a site leaves it empty.
    EXPECT_EQ(f.Combo2->ListCount(), 0) << "no site, no services";
    for (forms::ComboBox* combo : {f.Combo1, f.Combo2, f.Combo3, f.Combo4, f.Combo5}) {
        EXPECT_EQ(combo->ListIndex(), -1) << combo->objectName().toStdString();
        EXPECT_EQ(combo->Text(), "") << combo->objectName().toStdString();
    }
    EXPECT_EQ(f.Text2(3).text(), "") << "boxes of the previous employee are emptied";
}

TEST_F(Registre, ListsChangedInOtherWindowsAreOfferedAtTheNextActivation)
{
    FrmUtilisateur& f = Ouvrir();
    // Made meanwhile in the profiles, sites and sizes windows.
    Execute("INSERT INTO ProfileQuota (Profile) VALUES ('SOUDURE')");
    Execute("UPDATE Sites SET NomSite = 'LYON SUD' WHERE NoSite = 1");
    Execute("INSERT INTO Services (NomService, Site) VALUES ('SOUDAGE', 1)");
    Execute("INSERT INTO Tailles (Taille, Ordre, NoFamille) VALUES ('43', 3, 3)");
    // The second activation must pick up rows written to the file after the first one.
    f.Form_Activate();
    EXPECT_EQ(Entrees(*f.Combo3), QStringList({"PRODUCTION", "BUREAU", "SOUDURE"}));
    EXPECT_EQ(Entrees(*f.Combo1), QStringList({"LYON SUD", "NANTES"}));
    EXPECT_EQ(Entrees(*f.Combo5), QStringList({"41", "42", "43"}));
    EXPECT_TRUE(Entrees(*f.Combo2).contains("SOUDAGE"));
    // The current employee is shown in the new lists as before.
    EXPECT_EQ(f.Text2(0).text(), "1000");
    // The current employee's site is shown under its new name, so the choice follows the site's
    // number rather than its old text.
    EXPECT_EQ(f.Combo1->Text(), "LYON SUD");
    EXPECT_EQ(f.Combo3->ListIndex(), 0);
    EXPECT_EQ(f.Combo5->ListIndex(), 1);

    // The new profile can be given.
    f.Combo3->SetListIndex(2);
    Click(*f.CmdModif);
    EXPECT_EQ(Champ("1000", "Quota"),
              Stored("SELECT NoQuota FROM ProfileQuota WHERE Profile = 'SOUDURE'"));
}

// The opening sorts the rows its load read without reading them again; a later activation
// reads the employees again.
TEST_F(Registre, OpensOnTheLowestBadgeAndReadsEmployeesAgainAtTheNextActivation)
{
    Execute("INSERT INTO Utilisateurs (NoBadge, Nom) VALUES ('0999', 'AVANT')");
    FrmUtilisateur& f = Ouvrir();
    EXPECT_EQ(Courant(f, "NoBadge"), "0999") << "stored last, first in badge order";
    EXPECT_EQ(f.Text2(0).text(), "0999");
    // Kept to check that the next activation adds exactly the row inserted meanwhile.
    const long nombre = f.data1->Recordset().RecordCount();

    Execute("INSERT INTO Utilisateurs (NoBadge, Nom) VALUES ('0998', 'AJOUTE')");
    f.Form_Activate();
    EXPECT_EQ(f.data1->Recordset().RecordCount(), nombre + 1);
    // The new lowest badge becomes the current employee after the activation.
    EXPECT_EQ(Courant(f, "NoBadge"), "0998");
    EXPECT_EQ(f.Text2(1).text(), "AJOUTE");
}

TEST_F(Registre, ChoosingASiteListsItsServices)
{
    FrmUtilisateur& f = Ouvrir();
    // Choosing the second site replaces the services list with that site's services only.
    f.Combo1->SetListIndex(1);
    EXPECT_EQ(Entrees(*f.Combo2), QStringList({"ATELIER"}));
}

TEST_F(Registre, CounterNumberingGivesTheGreatestNumberPlusOne)
{
    // Badges present before the add, and the number the add must give.
    struct Cas
    {
        std::vector<std::string> badges;
        std::string suivant;
    } cas[] = {
        {{}, "1000"},
        {{"1000", "1001", "1002"}, "1003"},
        // 999 sorts after 1000 as a text, but 1009 is the greatest number.
        {{"999", "1000", "1001", "1002", "1003", "1004", "1005", "1006", "1007", "1008", "1009"},
         "1010"},
        {{"1000", "ABC", "1002"}, "1003"},
    };
    // Each case rewrites the table from scratch and closes the form at its end, before the next
    // case's rows are written.
    for (const Cas& c : cas) {
        Execute("DELETE FROM Utilisateurs");
        for (const std::string& b : c.badges)
            Execute("INSERT INTO Utilisateurs (NoBadge, Nom) VALUES ('" + b + "', 'X" + b + "')");
        FrmUtilisateur& f = Ouvrir();
        Click(*f.CmdAdd);
        // EAN13 is given a local copy, so whatever it does with its argument leaves the case's
        // expected number as it was.
        std::string copie = c.suivant;
        EXPECT_EQ(Champ(c.suivant, "NoUtilisateur"), CodeBadge::EAN13(copie)) << c.suivant;
        EXPECT_EQ(Champ(c.suivant, "TailleChaussure"), "Null");
        EXPECT_EQ(Courant(f, "NoBadge"), c.suivant) << "the new employee is the current one";
        EXPECT_EQ(f.Text2(0).text().toStdString(), c.suivant);
        EXPECT_EQ(f.Text2(1).text(), "");
        // After an add the modify button turns into a red "Enregistrer" and the focus goes to the
        // name box.
        EXPECT_EQ(f.CmdModif->text(), "Enregistrer");
        EXPECT_EQ(f.CmdModif->palette().color(QPalette::Button), QColor(255, 0, 0));
        EXPECT_EQ(QApplication::focusWidget(), &f.Text2(1));
        f.Unload();
    }
    // With the table empty, the counter starts from PremierNumeroBadge: here 5000 instead of 1000.
    Global::PremierNumeroBadge = "5000";
    Execute("DELETE FROM Utilisateurs");
    Click(*Ouvrir().CmdAdd);
    EXPECT_EQ(Champ("5000", "NoBadge"), "5000");
}

TEST_F(Registre, SavingPutsTheModifyButtonBack)
{
    FrmUtilisateur& f = Ouvrir();
    // The colour before the add, to check that saving restores it.
    const QColor normale = f.CmdModif->palette().color(QPalette::Button);
    Click(*f.CmdAdd);
    Type(f.Text2(1), "LEGRAND");
    Click(*f.CmdModif);
    // 1003 is the fixture's greatest badge, 1002, plus one.
    EXPECT_EQ(Champ("1003", "Nom"), "LEGRAND");
    EXPECT_EQ(f.CmdModif->text(), "Modifier");
    EXPECT_EQ(f.CmdModif->palette().color(QPalette::Button), normale);
}

TEST_F(Registre, ANumberOfTheMaintenanceBadgesIsRefused)
{
    // 1003 is the number the counter would give next, so the add is refused and no row is written.
    Execute("INSERT INTO BadgeMaintenance (NoBadge) VALUES ('1003')");
    FrmUtilisateur& f = Ouvrir();
    Script().ExpectMsgBox(forms::vbOK, "Badge déjà utilisé pour la maintenance!");
    Click(*f.CmdAdd);
    ASSERT_EQ(Script().Boxes().size(), 1u);
    EXPECT_EQ(Script().Boxes()[0].style, 49);
    EXPECT_EQ(Script().Boxes()[0].title, "Erreur");
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM Utilisateurs"), "3");
}

TEST_F(Registre, Ean13BadgesStartAsAPlaceholderThatTheModifyTurnsIntoACode)
{
    // Reader type "3" is the EAN13 mode.
    Global::TypeLecteur = "3";
    FrmUtilisateur& f = Ouvrir();
    Click(*f.CmdAdd);
    // The placeholder badge of thirteen zeros gets an empty NoUtilisateur until it is modified.
    EXPECT_EQ(Champ("0000000000000", "NoUtilisateur"), "");
    EXPECT_EQ(Courant(f, "NoBadge"), "0000000000000");
    EXPECT_EQ(f.DBGrid1->Row(), 0) << "the grid marks the new employee, first in badge order";

    // A second add meets the placeholder already stored, so only one row is added: four in all.
    Script().ExpectMsgBox(forms::vbOK, "Badge déjà utilisé !");
    Click(*f.CmdAdd);
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM Utilisateurs"), "4");

    Aller(f, "0000000000000");
    f.Text2(0).clear();
    // Three typed digits are saved as a thirteen-digit badge padded with zeros, 123 becoming
    // 1230000000000, and the placeholder row no longer exists.
    Type(f.Text2(0), "123");
    f.Text2(1).setText("NOUVEAU");
    Click(*f.CmdModif);
    EXPECT_EQ(f.Text2(0).text(), "1230000000000") << "the saved row shows again";
    EXPECT_EQ(Champ("1230000000000", "NoUtilisateur"), "1CDKAKK*aaaaaa+");
    EXPECT_EQ(Champ("1230000000000", "Nom"), "NOUVEAU");
    EXPECT_EQ(Champ("0000000000000", "Nom"), "(no row)");
}

TEST_F(Registre, Ean13BoxTakesTwelveTypedCharactersAndAFullCodeIsKept)
{
    Global::TypeLecteur = "3";
    // A row already holding a full thirteen-digit code and its stored NoUtilisateur.
    Execute("INSERT INTO Utilisateurs (NoBadge, NoUtilisateur, Nom) "
            "VALUES ('4006381333931', '4AKGDSL*dddjdb+', 'CODE')");
    FrmUtilisateur& f = Ouvrir();
    Aller(f, "4006381333931");
    EXPECT_EQ(f.Text2(0).text(), "4006381333931") << "the program may show more than is typed";
    f.Text2(1).setText("CODE2");
    Click(*f.CmdModif);
    EXPECT_EQ(Champ("4006381333931", "Nom"), "CODE2");
    // Saving a full code leaves its NoUtilisateur as stored.
    EXPECT_EQ(Champ("4006381333931", "NoUtilisateur"), "4AKGDSL*dddjdb+");

    f.Text2(0).clear();
    // Of fourteen typed characters, the box keeps the first twelve.
    Type(f.Text2(0), "12345678901234");
    EXPECT_EQ(f.Text2(0).text(), "123456789012");
}

TEST_F(Registre, OtherReaderTypesChangeTheBadgeNumberOnly)
{
    // With the fixture's reader type, changing the badge must not touch NoUtilisateur.
    Execute("UPDATE Utilisateurs SET NoUtilisateur = '1AAKAKK*aaaaaj+' WHERE NoBadge = '1000'");
    FrmUtilisateur& f = Ouvrir();
    f.Text2(0).setText("2000");
    f.Text2(2).clear();
    // The badge becomes 2000, and the cleared first-name box does not clear the stored first name.
    Click(*f.CmdModif);
    EXPECT_EQ(Champ("2000", "NoUtilisateur"), "1AAKAKK*aaaaaj+");
    EXPECT_EQ(Champ("2000", "Prenom"), "Jean") << "an emptied box keeps the stored value";
}

TEST_F(Registre, ListsWithoutAChoiceKeepTheirColumnExceptTheService)
{
    FrmUtilisateur& f = Ouvrir();
    // Shoe size and service unchosen, profile and glove size set to index 1; only the service goes
    // Null, the shoe size keeps its 3.
    f.Combo5->SetListIndex(-1);
    f.Combo2->SetListIndex(-1);
    f.Combo3->SetListIndex(1);
    f.Combo4->SetListIndex(1);
    Click(*f.CmdModif);
    EXPECT_EQ(Champ("1000", "TailleChaussure"), "3");
    EXPECT_EQ(Champ("1000", "Service"), "Null");
    EXPECT_EQ(Champ("1000", "Quota"), "2");
    EXPECT_EQ(Champ("1000", "TailleMain"), "2");

    // The second site with its first service: stored as site 2 and service 3.
    f.Combo1->SetListIndex(1);
    f.Combo2->SetListIndex(0);
    Click(*f.CmdModif);
    EXPECT_EQ(Champ("1000", "Site"), "2");
    EXPECT_EQ(Champ("1000", "Service"), "3");
    EXPECT_EQ(f.Combo2->Text(), "ATELIER") << "the saved row shows again";
}

TEST_F(Registre, ATypedListTextChoosesItsEntryAndAnEmptiedListNone)
{
    FrmUtilisateur& f = Ouvrir();
    QLineEdit& service = *f.Combo2->lineEdit();
    // Seven backspaces from the end empty the text ATELIER, leaving no entry chosen.
    service.end(false);
    Type(service, QString(7, '\b'));
    EXPECT_EQ(f.Combo2->ListIndex(), -1);
    // An exact text chooses its entry; removing one letter leaves a text matching none, which
    // saves as a Null service.
    Type(service, "MAINTENANCE");
    EXPECT_EQ(f.Combo2->ListIndex(), 0);
    Type(service, "\b");
    EXPECT_EQ(f.Combo2->ListIndex(), -1);
    EXPECT_EQ(f.Combo2->Text(), "MAINTENANC");
    Click(*f.CmdModif);
    EXPECT_EQ(Champ("1000", "Service"), "Null");
}

TEST_F(Registre, AFailingSaveIsReported)
{
    // PARIS is in the file when the form loads, so it is listed at index 2; it is deleted before
    // the save that uses it.
    Execute("INSERT INTO Sites (NomSite) VALUES ('PARIS')");
    FrmUtilisateur& f = Ouvrir();
    Execute("DELETE FROM Sites WHERE NomSite = 'PARIS'");
    f.Combo1->SetListIndex(2);
    // The save fails with a box naming the handler, and the stored site stays 1.
    Script().ExpectMsgBox(forms::vbOK, "CmdModif_Click");
    Click(*f.CmdModif);
    EXPECT_EQ(Champ("1000", "Site"), "1");
}

TEST_F(Registre, DeleteAsksWithTheNameAndDeletesThroughTheTable)
{
    FrmUtilisateur& f = Ouvrir();
    // Answering No deletes nothing; the second click, answered Yes, deletes the row and the form's
    // list drops to two.
    Script().ExpectMsgBox(forms::vbNo, "Confirmer la suppression de: MARTIN Jean !");
    Click(*f.CmdDelete);
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM Utilisateurs"), "3");
    Script().ExpectMsgBox(forms::vbYes, "Confirmer la suppression de: MARTIN Jean !");
    Click(*f.CmdDelete);
    EXPECT_EQ(Champ("1000", "Nom"), "(no row)");
    EXPECT_EQ(f.data1->Recordset().RecordCount(), 2);
    EXPECT_EQ(Script().Boxes()[0].title, "Confirmation");
    EXPECT_EQ(Script().Boxes()[0].style, forms::vbYesNo + forms::vbExclamation);
}

TEST_F(Registre, AnEmployeeChangedOrDeletedOnAnotherWorkstationIsToldAndTheRegisterReadAgain)
{
    FrmUtilisateur& f = Ouvrir();
    Aller(f, "1000");
    // The employee is deleted in the file while the form still shows it, so the modify cannot find
    // its row.
    Execute("DELETE FROM Utilisateurs WHERE NoBadge = '1000'");
    f.Text2(1).setText("MARTINEZ");
    Script().ExpectMsgBox(
        forms::vbOK, "Le salarié a été modifié ou supprimé entre-temps sur un autre poste : la "
                     "liste vient d'être relue. Modification annulée.");
    Click(*f.CmdModif);
    EXPECT_EQ(Script().Boxes().size(), 1u);
    EXPECT_EQ(f.data1->Recordset().RecordCount(), 2) << "the grid no longer lists the employee";
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM Utilisateurs WHERE Nom = 'MARTINEZ'"), "0");

    // A delete of an employee renamed elsewhere deletes nothing.
    Aller(f, "1001");
    // The name is taken before the rename elsewhere, so both boxes show the name the form had.
    const std::string nom = Courant(f, "Nom") + " " + Courant(f, "Prenom");
    Execute("UPDATE Utilisateurs SET Nom = 'DURANDE' WHERE NoBadge = '1001'");
    // Two boxes in this order: the confirmation, answered Yes, then the report that nothing was
    // deleted.
    Script().ExpectMsgBox(forms::vbYes,
                          QString::fromStdString("Confirmer la suppression de: " + nom + " !"));
    Script().ExpectMsgBox(
        forms::vbOK, QString::fromStdString("Le salarié " + nom + " a été modifié ou supprimé"));
    Click(*f.CmdDelete);
    EXPECT_EQ(Champ("1001", "Nom"), "DURANDE");
    Aller(f, "1001");
    // After the report the form has read the employees again and shows the new name.
    EXPECT_EQ(Courant(f, "Nom"), "DURANDE") << "the register was read again";
}

TEST_F(Registre, NameSearchFindsAPrefixFromTheTopAndBadgeSearchLooksOnwards)
{
    // Gives DUPONT a registration number for the search by matricule.
    Execute("UPDATE Utilisateurs SET MatriculeSalarie = 'M7' WHERE NoBadge = '1002'");
    FrmUtilisateur& f = Ouvrir();
    Click(*f.SSOptionNom);
    EXPECT_EQ(f.data1->Recordset().Sort(), "Nom");
    Aller(f, "1000");
    // The search box accumulates typed text: "du" finds DUPONT, then "dur" finds DURAND.
    Type(*f.TextCherche, "du");
    EXPECT_EQ(f.Text2(1).text(), "DUPONT");
    Type(*f.TextCherche, "r");
    EXPECT_EQ(f.Text2(1).text(), "DURAND");
    Type(*f.TextCherche, "'x");
    EXPECT_EQ(f.TextCherche->text(), "dur'x") << "a quote is searched for";
    EXPECT_EQ(f.Text2(1).text(), "DURAND") << "not found: the row stays";

    Click(*f.SSOptionBadge);
    EXPECT_EQ(f.TextCherche->text(), "") << "a new order empties the search";
    Aller(f, "1001");
    Type(*f.TextCherche, "1000");
    // Searching by badge goes forward from the current row, so 1000 is not found from 1001, while
    // 1002 is.
    EXPECT_EQ(f.Text2(0).text(), "1001") << "a badge before the current row is not found";
    f.TextCherche->clear();
    Type(*f.TextCherche, "1002");
    EXPECT_EQ(f.Text2(0).text(), "1002");

    Click(*f.SSOptionMatricule);
    Aller(f, "1000");
    Type(*f.TextCherche, "M7");
    EXPECT_EQ(f.Text2(0).text(), "1002");
    EXPECT_TRUE(Script().Boxes().empty());
}

TEST_F(Registre, ANameWithAQuoteIsSavedAndFound)
{
    FrmUtilisateur& f = Ouvrir();
    Aller(f, "1002");
    f.Text2(1).clear();
    Type(f.Text2(1), "D'ARC");
    Click(*f.CmdModif);
    EXPECT_EQ(Champ("1002", "Nom"), "D'ARC");

    Click(*f.SSOptionNom);
    Aller(f, "1000");
    Type(*f.TextCherche, "d'a");
    EXPECT_EQ(f.Text2(0).text(), "1002");
    Script().ExpectMsgBox(forms::vbNo, "Confirmer la suppression de: D'ARC Ana !");
    Click(*f.CmdDelete);
}

TEST_F(Registre, HeaderClicksChooseTheSearchKeyAndActivationGoesBackToBadges)
{
    FrmUtilisateur& f = Ouvrir();
    // Column 2 sorts and searches by name, column 0 by registration number, and column 5 changes
    // nothing.
    f.DBGrid1_HeadClick(2);
    EXPECT_TRUE(f.SSOptionNom->Value());
    EXPECT_EQ(f.data1->Recordset().Sort(), "Nom");
    f.DBGrid1_HeadClick(0);
    EXPECT_TRUE(f.SSOptionMatricule->Value());
    EXPECT_EQ(f.data1->Recordset().Sort(), "MatriculeSalarie");
    f.DBGrid1_HeadClick(5);
    EXPECT_TRUE(f.SSOptionMatricule->Value()) << "other columns choose nothing";

    f.TextCherche->setText("M");
    // Activation brings back the badge order and empties the search box.
    f.Form_Activate();
    EXPECT_TRUE(f.SSOptionBadge->Value());
    EXPECT_EQ(f.data1->Recordset().Sort(), "NoBadge");
    EXPECT_EQ(f.TextCherche->text(), "");

    f.TextCherche->setText("12");
    Click(*f.TextCherche);
    EXPECT_EQ(f.TextCherche->text(), "") << "a click empties the search box";
}

TEST_F(Registre, EnterInABoxMovesToTheNextOne)
{
    FrmUtilisateur& f = Ouvrir();
    // Enter in a box moves the focus to the next box.
    Type(f.Text2(1), "\r");
    EXPECT_EQ(QApplication::focusWidget(), &f.Text2(2));
}

TEST_F(Registre, ListsStopAtTwoHundredAndOneEntries)
{
    // Two hundred sites on top of the fixture's own; the list stops at 201 entries and the load
    // reports it.
    for (int i = 0; i < 200; ++i)
        Execute("INSERT INTO Sites (NomSite) VALUES ('S" + std::to_string(i) + "')");
    // Loaded, as the load fills the lists (each activation then reads them again).
    Script().ExpectMsgBox(forms::vbOK, "RemplirColSite 9 ");
    // Only forms::form is called, so the box comes from loading the form, before any Show or
    // Form_Activate.
    FrmUtilisateur& f = forms::form<FrmUtilisateur>();
    EXPECT_EQ(f.Combo1->ListCount(), 201);
    EXPECT_EQ(f.Combo3->ListCount(), 0) << "the later lists stay unfilled";
}

TEST_F(Registre, SerialNumberingTakesTheBadgeRead)
{
    // Reader type "2" reads the badge number from the serial device.
    Global::TypeLecteur = "2";
    comm::testing::Pty pty;
    FrmUtilisateur& f = Ouvrir();
    f.MSComm.SetDevicePath(pty.Path());
    {
        // The far end answers the form's two exchanges, then sends the badge frame; leaving the
        // block ends this reader before the next one.
        comm::testing::FarEnd lecteur(pty, {{"\x06"},
                                            {"\x06"},
                                            {comm::testing::Bytes("00 00 01 02 03 04 05 06 07 "
                                                                  "00 00 30 39 00 00 00 00")}});
        Click(*f.CmdAdd);
    }
    EXPECT_EQ(Champ("12345", "NoUtilisateur"), "1CDOFKK*aaaaad+");

    // A reader that never answers makes the add store nothing.
    comm::testing::FarEnd muet(pty, {});
    Click(*f.CmdAdd);
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM Utilisateurs"), "4") << "no answer adds nothing";
}

TEST_F(Registre, AFailingReaderIsReportedAsSuch)
{
    Global::TypeLecteur = "2";
    FrmUtilisateur& f = Ouvrir();
    // A device path that cannot be opened raises a box naming LireBadge, not the duplicate-badge
    // message, and no row is added.
    f.MSComm.SetDevicePath(zad.Folder().Path().string() + "/absent");
    Script().ExpectMsgBox(forms::vbOK, "LireBadge");
    Click(*f.CmdAdd);
    ASSERT_EQ(Script().Boxes().size(), 1u);
    EXPECT_EQ(Script().Boxes()[0].text.indexOf("Badge déjà utilisé"), -1);
    EXPECT_EQ(Stored("SELECT COUNT(*) FROM Utilisateurs"), "3");
}

// The ticks shown: "01" for boxes 0 and 1 ticked, "-" for a hidden box.
std::string Cases(FrmUtilisateur& f)
{
    // Fourteen boxes, one character each.
    std::string etat;
    for (int k = 0; k < 14; ++k)
        etat += f.CheckBox1(k).isHidden() ? '-' : char('0' + f.CheckBox1(k).Value());
    return etat;
}

TEST_F(Registre, MachinesPanelReadsAndStoresTheAuthorisedPositions)
{
    FrmUtilisateur& f = Ouvrir();
    EXPECT_TRUE(f.DBGrid1->Columns(9).Button());
    EXPECT_EQ(f.DBGrid1->Columns(9).Caption(), "Accès Machine");
    // Only the button of column 9 opens the panel.
    f.DBGrid1_ButtonClick(3);
    EXPECT_TRUE(f.SSPanel2->isHidden()) << "only the machines column opens it";

    Aller(f, "1000"); // MARTIN: machine 1
    f.DBGrid1_ButtonClick(9);
    EXPECT_TRUE(f.SSPanel2->isVisible());
    EXPECT_EQ(f.CheckBox1(0).text(), "Machine N° 1: Atelier");
    EXPECT_EQ(f.CheckBox1(1).text(), "Machine N° 2: Magasin");
    EXPECT_EQ(Cases(f), "10------------");
    // Ticking every shown box, then OK, writes "1,2" to the current record; it reaches the file
    // only with the Update.
    Click(*f.CmdMachAutoriseSelec);
    EXPECT_EQ(Cases(f), "11------------");
    Click(*f.CmdMachAuriseOK);
    EXPECT_TRUE(f.SSPanel2->isHidden());
    EXPECT_EQ(Courant(f, "MachineAutorise"), "1,2");
    f.data1->Recordset().Update();
    EXPECT_EQ(Champ("1000", "MachineAutorise"), "1,2");

    // A number without a box opens unticked and is dropped; none ticked stores the empty text.
    struct Cas
    {
        const char* stocke;
        const char* cases;
        const char* apres;
    } cas[] = {{"'20,2'", "01------------", "2"}, {"NULL", "00------------", ""}};
    // Each case discards the panel's edit with CancelUpdate, so the next one starts from the
    // stored value.
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.stocke);
        Execute(std::string("UPDATE Utilisateurs SET MachineAutorise = ") + c.stocke +
                " WHERE NoBadge = '1001'");
        f.data1->Refresh();
        Aller(f, "1001");
        f.DBGrid1_ButtonClick(9);
        EXPECT_EQ(Cases(f), c.cases);
        Click(*f.CmdMachAuriseOK);
        EXPECT_EQ(Courant(f, "MachineAutorise"), c.apres);
        f.data1->Recordset().CancelUpdate();
    }

    // A click in the grid closes the panel without storing.
    f.DBGrid1_ButtonClick(9);
    emit f.DBGrid1->Click();
    EXPECT_TRUE(f.SSPanel2->isHidden());
}

TEST_F(Registre, AListThatCannotBeReadIsReportedAndTheMachinesAreCapped)
{
    FrmUtilisateur& f = Ouvrir();
    // Each of these lists raises a box naming the handler, leaves the panel closed and the stored
    // list untouched.
    for (const char* liste : {"1,x", "101", "1,,2"}) {
        SCOPED_TRACE(liste);
        Execute(std::string("UPDATE Utilisateurs SET MachineAutorise = '") + liste +
                "' WHERE NoBadge = '1000'");
        f.data1->Refresh();
        Aller(f, "1000");
        Script().ExpectMsgBox(forms::vbOK, " DBGrid1_ButtonClick");
        f.DBGrid1_ButtonClick(9);
        EXPECT_TRUE(f.SSPanel2->isHidden());
        EXPECT_EQ(Champ("1000", "MachineAutorise"), liste);
    }

    // Machines 3 to 15 make fifteen in all, one more than the fourteen boxes.
    for (int n = 3; n <= 15; ++n)
        Execute("INSERT INTO Machines (NoMachine, Location) VALUES (" + std::to_string(n) + ", 'M" +
                std::to_string(n) + "')");
    Execute("UPDATE Utilisateurs SET MachineAutorise = '14,15' WHERE NoBadge = '1000'");
    f.data1->Refresh();
    Aller(f, "1000");
    // Machine 14 is ticked in the last box and machine 15 is dropped, with a box saying only the
    // first fourteen are shown.
    Script().ExpectMsgBox(forms::vbOK, "14 premières machines");
    f.DBGrid1_ButtonClick(9);
    EXPECT_EQ(Cases(f), "00000000000001");
}

TEST_F(Registre, ProfileDetailWarnsWhenNoShoeOrGloveFitsTheEmployee)
{
    FrmUtilisateur& f = Ouvrir();
    // The profile detail grid is titled with the profile and lists its three lines.
    Aller(f, "1000"); // PRODUCTION: gloves size 8 (order 1), shoes 42, a missing article
    EXPECT_EQ(f.DBGrid2->Caption(), "Détail profil PRODUCTION");
    EXPECT_EQ(f.data2->Recordset().RecordCount(), 3);
    EXPECT_TRUE(f.Label3->isHidden());
    EXPECT_EQ(f.Label3->text(), "PAS DE TAILLE CORRESPONDANTE");

    // Shoe sizes 3 (42) and 4 (41); glove sizes 1 (order 1) and 2 (order 2).
    struct Cas
    {
        const char* chaussure;
        const char* main;
        bool avertit;
    } cas[] = {{"3", "1", false},
               {"4", "1", true},
               {"3", "2", true},
               {"NULL", "1", true},
               {"3", "NULL", true}};
    // Each pair of sizes is written to the file and the employee read again; the warning shows
    // unless both the shoe and the glove fit.
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.chaussure) + " " + c.main);
        Execute(std::string("UPDATE Utilisateurs SET TailleChaussure = ") + c.chaussure +
                ", TailleMain = " + c.main + " WHERE NoBadge = '1000'");
        f.data1->Refresh();
        Aller(f, "1000");
        EXPECT_EQ(f.Label3->isVisible(), c.avertit);
    }

    // A glove of a larger size fits; a profile without shoes or gloves never warns.
    Execute("UPDATE Utilisateurs SET TailleChaussure = 3, TailleMain = 1 WHERE NoBadge = '1000'");
    // The glove article now has size 2, larger than the employee's size 1, and still counts as
    // fitting.
    Execute("UPDATE ArticleEnStock SET Taille = 2 WHERE Reference = 1000");
    f.data1->Refresh();
    Aller(f, "1000");
    EXPECT_FALSE(f.Label3->isVisible());
    // DUPONT has no profile, so the detail is empty, its title ends after "profil " and no warning
    // shows.
    Aller(f, "1002"); // no profile: the lines without one, none
    EXPECT_EQ(f.data2->Recordset().RecordCount(), 0);
    EXPECT_EQ(f.DBGrid2->Caption(), "Détail profil ");
    EXPECT_FALSE(f.Label3->isVisible());
}

} // namespace
