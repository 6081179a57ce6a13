/*
 * Tests the badge maintenance window against the fixture's database by driving its text box and
 * buttons as a user would. Ouvrir shows the window, and Badges reads the BadgeMaintenance table
 * back sorted and comma-joined so each test can check what was stored. Global::TypeLecteur, set by
 * a test before Ouvrir, chooses how a typed number is stored. Message boxes are announced
 * beforehand through Script(), with the button that answers them, and Script().Boxes() keeps the
 * ones shown for later checks. Reading a badge goes through the register's serial port, pointed at
 * a pseudo-terminal whose far end plays the reader's replies.
 */
#include "harnix/staff/FenBadgeMaintenance.h"

#include "tests/harnix/staff/StaffFixture.h"
#include "tests/platform/comm/Pty.h"

#include "harnix/staff/FrmUtilisateur.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Registry.h"

#include <QTableView>

namespace {

using forms::testing::Click;
using forms::testing::Script;
using forms::testing::Type;

class BadgeMaintenance : public staff::testing::StaffTest
{
protected:
    // Shows the window taken from the form registry; tests call it again after Unload to open it
    // with the reader type of the next case.
    FenBadgeMaintenance& Ouvrir()
    {
        FenBadgeMaintenance& fen = forms::form<FenBadgeMaintenance>();
        fen.Show();
        return fen;
    }

    // Types the number and adds it.
    void Ajouter(FenBadgeMaintenance& fen, const QString& numero)
    {
        // Clearing first makes the add use only the typed number: on opening, the box already
        // holds the current row's badge, as the first test checks.
        fen.Text2->clear();
        Type(*fen.Text2, numero);
        Click(*fen.CmdAdd);
    }

    // Every stored number in order, joined with commas, e.g. "7000,7001"; an empty string when the
    // table has no row.
    std::string Badges()
    {
        ado::Recordset rs;
        rs.Open("SELECT NoBadge FROM BadgeMaintenance ORDER BY NoBadge", zad.Connection());
        std::string badges;
        for (const std::string& b : database::testing::Column(rs, "NoBadge"))
            badges += (badges.empty() ? "" : ",") + b;
        return badges;
    }
};

TEST_F(BadgeMaintenance, TakesTheSizeOfItsDesignAndShowsTheList)
{
    Execute("INSERT INTO BadgeMaintenance (NoBadge) VALUES ('7000')");
    FenBadgeMaintenance& fen = Ouvrir();
    EXPECT_EQ(fen.Caption(), "Badges de maintenances");
    EXPECT_EQ(fen.Width(), 3495);
    EXPECT_EQ(fen.Height(), 9870);
    EXPECT_EQ(fen.DBGrid1->Columns(0).Caption(), "N° de Badge");
    EXPECT_EQ(fen.Text2->text(), "7000") << "the box shows the current row";
}

// For type 3 the number is padded to twelve digits and given its EAN-13 check digit: "42" becomes
// 420000000000 plus check digit 0, and 400638133393 gets 1, since 4+0+0+18+3+24+1+9+3+9+9+9 = 89
// and 90-89 = 1. Types 1 and 2 store the text as typed, leading zeros kept.
TEST_F(BadgeMaintenance, StoresTheNumberInTheFormOfTheReaderType)
{
    struct Cas
    {
        const char* type;
        QString tape;
        std::string stocke;
    } cas[] = {
        {"3", "42", "4200000000000"},
        {"3", "400638133393", "4006381333931"},
        {"1", "42", "42"},
        {"2", "0042", "0042"},
    };
    // Each case starts from an empty table so the stored value comes from that case alone.
    for (const Cas& c : cas) {
        Global::TypeLecteur = c.type;
        Execute("DELETE FROM BadgeMaintenance");
        FenBadgeMaintenance& fen = Ouvrir();
        Ajouter(fen, c.tape);
        EXPECT_EQ(Badges(), c.stocke) << c.type << " " << c.tape.toStdString();
        fen.Unload();
    }
    // Computing the check digit does not load the register window.
    EXPECT_FALSE(forms::IsLoaded<FrmUtilisateur>()) << "the check digit needs no register";

    // The box shows the padded text while the code is tested against the employees.
    Execute("INSERT INTO Utilisateurs (NoBadge, Nom) VALUES ('4200000000000', 'BADGE')");
    Global::TypeLecteur = "3";
    Execute("DELETE FROM BadgeMaintenance");
    FenBadgeMaintenance& fen = Ouvrir();
    Script().ExpectMsgBox(forms::vbOK, "Badge déjà utilisé par un salarié!");
    Ajouter(fen, "42");
    // After the refusal the box keeps the twelve-digit padded text, while the code compared with
    // the employees is the thirteen-digit one.
    EXPECT_EQ(fen.Text2->text(), "420000000000");
    EXPECT_EQ(Badges(), "");
}

TEST_F(BadgeMaintenance, TypingTakesDigitsOnlyAndTwelveOfThemForEan13)
{
    FenBadgeMaintenance& fen = Ouvrir();
    Type(*fen.Text2, "4a2-5 ");
    EXPECT_EQ(fen.Text2->text(), "425");
    fen.Unload();

    // With type 3 the box stops at twelve digits, the check digit being added only on storing: of
    // 14 typed digits the first 12 stay.
    Global::TypeLecteur = "3";
    FenBadgeMaintenance& ean = Ouvrir();
    Type(*ean.Text2, "12345678901234");
    EXPECT_EQ(ean.Text2->text(), "123456789012");
}

TEST_F(BadgeMaintenance, RefusesANumberOfTheListSilentlyAndOneOfAnEmployeeWithAMessage)
{
    FenBadgeMaintenance& fen = Ouvrir();
    Ajouter(fen, "5000");
    // Adding a number already in the list stores nothing and shows no box, yet still empties the
    // box and gives it the focus.
    Ajouter(fen, "5000");
    EXPECT_EQ(fen.Text2->text(), "") << "the box is emptied";
    EXPECT_TRUE(fen.Text2->hasFocus());
    EXPECT_TRUE(Script().Boxes().empty());

    Script().ExpectMsgBox(forms::vbOK, "Badge déjà utilisé par un salarié!");
    // 1000 is an employee's badge in the fixture, so this add is refused with a message and the
    // list keeps only 5000.
    Ajouter(fen, "1000");
    ASSERT_EQ(Script().Boxes().size(), 1u);
    EXPECT_EQ(Script().Boxes()[0].style, 49);
    EXPECT_EQ(Script().Boxes()[0].title, "Erreur");
    EXPECT_EQ(Badges(), "5000");
}

TEST_F(BadgeMaintenance, ModifyChangesTheCurrentNumberWithoutTheTestsOfTheAdd)
{
    Execute("INSERT INTO BadgeMaintenance (NoBadge) VALUES ('7000')");
    FenBadgeMaintenance& fen = Ouvrir();
    fen.Text2->setText("1000");
    // Modify stores 1000 although an employee holds it: none of the add's checks run.
    Click(*fen.CmdModif);
    EXPECT_EQ(Badges(), "1000") << "other reader types store the text as it stands";
    fen.Unload();

    Global::TypeLecteur = "3";
    FenBadgeMaintenance& ean = Ouvrir();
    ean.Text2->clear();
    // With type 3 an empty box is padded to twelve zeros, shown so, and stored with its check
    // digit 0.
    Click(*ean.CmdModif);
    EXPECT_EQ(ean.Text2->text(), "000000000000");
    EXPECT_EQ(Badges(), "0000000000000");

    ean.Text2->setText("4006381333931");
    // A thirteen-digit text is not stored: the badge keeps its former number.
    Click(*ean.CmdModif);
    EXPECT_EQ(Badges(), "0000000000000") << "a full code leaves the number";
}

TEST_F(BadgeMaintenance, AModifyThatTheDatabaseRefusesIsReportedAndUndone)
{
    Execute("INSERT INTO BadgeMaintenance (NoBadge) VALUES ('7000'), ('7001')");
    FenBadgeMaintenance& fen = Ouvrir();
    // The change would give 7000 the number 7001 already holds; the database refuses it, the box
    // carrying the handler's name is expected, and both rows stay as they were.
    fen.data2->MoveFirst();
    fen.Text2->setText("7001");
    Script().ExpectMsgBox(forms::vbOK, "CmdModif_Click");
    Click(*fen.CmdModif);
    EXPECT_EQ(Badges(), "7000,7001");
}

TEST_F(BadgeMaintenance, DeleteAsksFirstAndTheNextBadgeTakesThePlaceOfTheDeletedOne)
{
    Execute("INSERT INTO BadgeMaintenance (NoBadge) VALUES ('7000'), ('7001')");
    FenBadgeMaintenance& fen = Ouvrir();
    Script().ExpectMsgBox(forms::vbNo, "Confirmer la suppression de: 7000 !");
    // Answering No deletes nothing.
    Click(*fen.CmdDelete);
    EXPECT_EQ(Badges(), "7000,7001");
    Script().ExpectMsgBox(forms::vbYes, "Confirmer la suppression de: 7000 !");
    Click(*fen.CmdDelete);
    EXPECT_EQ(Badges(), "7001");
    EXPECT_EQ(Script().Boxes()[0].style, forms::vbYesNo + forms::vbExclamation);
    EXPECT_EQ(Script().Boxes()[0].title, "Confirmation");

    // After the delete both the grid and the box move to the next badge, so the modify that
    // follows changes 7001.
    EXPECT_EQ(fen.DBGrid1->View()->model()->rowCount(), 1) << "the grid no longer lists it";
    EXPECT_EQ(fen.Text2->text(), "7001");
    fen.Text2->setText("7002");
    Click(*fen.CmdModif);
    EXPECT_EQ(Badges(), "7002") << "a change goes to the badge shown";

    Script().ExpectMsgBox(forms::vbYes, "Confirmer la suppression de: 7002 !");
    Click(*fen.CmdDelete);
    EXPECT_EQ(Badges(), "");
    EXPECT_EQ(fen.DBGrid1->View()->model()->rowCount(), 0);
}

TEST_F(BadgeMaintenance, ABadgeChangedOnAnotherWorkstationIsToldAndNotDeleted)
{
    Execute("INSERT INTO BadgeMaintenance (NoBadge) VALUES ('M1'), ('M2'), ('M3')");
    FenBadgeMaintenance& fen = Ouvrir();
    // The window stands on M3 before the other workstation changes the table under it.
    fen.data2->MoveLast();
    // The other workstation deletes M3 and adds M9, which takes M3's row number.
    Execute("DELETE FROM BadgeMaintenance WHERE NoBadge = 'M3'");
    Execute("INSERT INTO BadgeMaintenance (NoBadge) VALUES ('M9')");
    Script().ExpectMsgBox(forms::vbYes, "Confirmer la suppression de: M3 !");
    Script().ExpectMsgBox(forms::vbOK, "Le badge M3 a été modifié ou supprimé entre-temps sur un "
                                       "autre poste : la liste vient d'être relue. Rien n'a été "
                                       "supprimé.");
    // Confirmed, the delete still removes nothing: M3 is gone from the table, so the window reads
    // the list again, now M1, M2, M9, and shows the second box.
    Click(*fen.CmdDelete);
    EXPECT_EQ(Badges(), "M1,M2,M9");
    EXPECT_EQ(Script().Boxes().at(1).title, "Erreur");
    EXPECT_EQ(Script().Boxes().at(1).style, forms::vbExclamation + forms::vbOKOnly);
    EXPECT_EQ(fen.DBGrid1->View()->model()->rowCount(), 3) << "the list was read again";
    fen.data2->MoveLast();
    EXPECT_EQ(fen.Text2->text(), "M9");

    // A badge renamed elsewhere stays too.
    fen.data2->MoveFirst();
    // The window stands on M2, which is renamed just after.
    fen.data2->MoveNext();
    Execute("UPDATE BadgeMaintenance SET NoBadge = 'M2X' WHERE NoBadge = 'M2'");
    Script().ExpectMsgBox(forms::vbYes, "Confirmer la suppression de: M2 !");
    Script().ExpectMsgBox(forms::vbOK, "Le badge M2 a été modifié ou supprimé");
    Click(*fen.CmdDelete);
    EXPECT_EQ(Badges(), "M1,M2X,M9");
}

TEST_F(BadgeMaintenance, TheReadButtonAddsTheBadgeRead)
{
    comm::testing::Pty pty;
    forms::form<FrmUtilisateur>().MSComm.SetDevicePath(pty.Path());
    FenBadgeMaintenance& fen = Ouvrir();
    {
        // The far end acknowledges the two sends and then gives a 17-byte reply whose bytes 10 to
        // 13 carry the badge, 00 00 30 39 reading as 12345.
        comm::testing::FarEnd lecteur(pty, {{"\x06"},
                                            {"\x06"},
                                            {comm::testing::Bytes("00 00 01 02 03 04 05 06 07 "
                                                                  "00 00 30 39 00 00 00 00")}});
        // The badge read fills the box and is added to the list at once.
        Click(*fen.Command1);
    }
    EXPECT_EQ(fen.Text2->text(), "12345");
    EXPECT_EQ(Badges(), "12345");

    // A reader that answers nothing makes the read give ERREUR; the window leaves the box empty
    // and adds nothing.
    comm::testing::FarEnd muet(pty, {});
    fen.Text2->clear();
    Click(*fen.Command1);
    EXPECT_EQ(fen.Text2->text(), "") << "no answer: nothing happens";
    EXPECT_EQ(Badges(), "12345");
}

TEST_F(BadgeMaintenance, AReaderThatCannotBeOpenedIsReported)
{
    // A device that does not exist makes the first send fail; the window shows a box carrying
    // LireBadge and stores nothing.
    forms::form<FrmUtilisateur>().MSComm.SetDevicePath(zad.Folder().Path().string() + "/absent");
    FenBadgeMaintenance& fen = Ouvrir();
    Script().ExpectMsgBox(forms::vbOK, "LireBadge");
    Click(*fen.Command1);
    EXPECT_EQ(Badges(), "");
}

} // namespace
