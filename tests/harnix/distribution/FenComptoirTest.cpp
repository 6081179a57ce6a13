// The counter window: its lookups of employees and articles, the issue it records, and the
// quota check, driven through its named controls on a real zad.MDB.

#include "harnix/distribution/FenComptoir.h"

#include "tests/harnix/database/GeneratedCompany.h"
#include "tests/harnix/distribution/ComptoirFixture.h"

#include "harnix/commun/FonctionUtilitaires.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Geometry.h"
#include "platform/forms/Registry.h"
#include "platform/vb/DateTime.h"

#include <QApplication>
#include <QImage>
#include <QToolButton>

#include <fstream>
#include <sqlite3.h>

namespace {

using forms::testing::Click;
using forms::testing::Key;
using forms::testing::Script;
using forms::testing::Type;

// Fixture for the counter window tests. Its helpers open the window, read its labels, type into
// its boxes and reach the file directly. The tests rest on the base data their assertions show:
// three sales already recorded, badge 1000 with surname MARTIN and first name Jean, article 1000
// GANTS T8 with ten in stock, and article 1001 CHAUSSURES P42.
class Comptoir : public distribution::testing::DistributionTest
{
protected:
    // forms::form hands back the one instance, as the reopening test checks by address.
    // Form_Activate is called after Show so every test starts from an activated window. The test
    // that needs a load without activation calls forms::form itself.
    FenComptoir& Ouvrir()
    {
        // The same object on every call, so state left by one call is still there at the next.
        FenComptoir& f = forms::form<FenComptoir>();
        f.Show();
        f.Form_Activate();
        return f;
    }

    // The indices used below: 3 first name, 7 designation, 8 norm, 9 surname candidate.
    static QString Label2(FenComptoir& f, int index) { return f.Label2(index).Caption(); }

    // Prénom, profile, site, service, hand and shoe sizes, as the labels show them.
    static QString Details(FenComptoir& f)
    {
        // The index order fixes the order of the joined fields. Six empty labels therefore give
        // "|||||", five separators and nothing else.
        QStringList d;
        for (int index : {3, 4, 2, 5, 1, 6})
            d << Label2(f, index);
        return d.join('|');
    }

    // A fresh box: emptied without running its lookup, then typed into.
    static void Saisir(QLineEdit& boite, const QString& texte)
    {
        {
            // Blocking signals keeps clear() from running the box's lookup on an empty text, which
            // would reset the employee or article. Only the text typed next reaches the handlers.
            const QSignalBlocker bloque(&boite);
            boite.clear();
        }
        Type(boite, texte);
    }

    // An employee and an article selected, ready for F12.
    void Preparer(FenComptoir& f, const QString& badge = "1000", const QString& reference = "1000")
    {
        // The window resets itself after each issue, so callers run this again before every
        // further F12.
        Saisir(*f.TextUtilisateur, badge);
        Saisir(*f.TextReference, reference);
        // Both flags must be Vrai, or an F12 that follows would meet the no-article-or-employee
        // message instead of recording.
        ASSERT_EQ(f.SalarieTrouve, FenComptoir::Vrai);
        ASSERT_EQ(f.ArticleTrouve, FenComptoir::Vrai);
    }

    // Fixture-only helper: with the three base sales the count reads "3", and each recorded issue
    // adds one.
    std::string Ventes() { return Stored("select count(*) from Ventes"); }

    // Goes through sqlite3_exec on the raw handle, so CREATE and DROP TRIGGER run on the very
    // connection the window writes through.
    void Trigger(const std::string& sql)
    {
        ASSERT_EQ(sqlite3_exec(zad.Connection().Handle(), sql.c_str(), nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }

    // KLM, KLMNO and KLMNOP, a second MARTIN and D'ALMEIDA, beside the fixture's employees.
    void AjouterSalaries()
    {
        // KLM, KLMNO and KLMNOP are each a prefix of the next. This lets typing stop on a whole
        // surname that another one still extends.
        Execute("INSERT INTO Utilisateurs (NoBadge, Nom, Prenom) VALUES ('2001', 'KLM', 'Un')");
        Execute("INSERT INTO Utilisateurs (NoBadge, Nom, Prenom) VALUES ('2002', 'KLMNO', 'Deux')");
        Execute(
            "INSERT INTO Utilisateurs (NoBadge, Nom, Prenom) VALUES ('2003', 'KLMNOP', 'Trois')");
        // A second MARTIN, whose site 2 shows as NANTES in the issue test.
        Execute("INSERT INTO Utilisateurs (NoBadge, Nom, Prenom, Site, Service, Quota) "
                "VALUES ('3000', 'MARTIN', 'Zoé', 2, 3, 2)");
        // The doubled quote stores D'ALMEIDA, with one apostrophe.
        Execute("INSERT INTO Utilisateurs (NoBadge, Nom, Prenom) VALUES ('4000', 'D''ALMEIDA', "
                "'Rui')");
    }
};

// Table-driven: each case empties both boxes and types into one of them. It then checks the
// candidate label, both boxes and the found flag.
TEST_F(Comptoir, SurnameAndBadgeLookups)
{
    AjouterSalaries();
    FenComptoir& f = Ouvrir();
    // boite is the control name given to Type. badge and nom are the expected box texts
    // afterwards, and trouve is the expected SalarieTrouve.
    struct Cas
    {
        const char* boite;
        const char* texte;
        const char* candidat; // Label2(9): the last surname that the text only began
        const char* badge;
        const char* nom;
        bool trouve;
    };
    // For "KLMN": K and KL find nothing whole, and KLM is found with badge 2001. The N leaves a
    // text that only begins KLMNO, so the candidate is KLMNO, the badge stays 2001 and the flag is
    // Faux. The cases typing "K*", "100?" and "'" expect no match, so these characters are taken
    // as plain text.
    const Cas cas[] = {
        // Typing went through KLM, found whole: its badge stays while KLMNO is only a candidate.
        {"TextNom", "KLMN", "KLMNO", "2001", "KLMN", false},
        {"TextNom", "KLMNO", "KLMNO", "2002", "KLMNO", true},
        {"TextNom", "KLM", "KLM", "2001", "KLM", true},
        // Found whole at klmno, which the badge lookup writes back as KLMNO.
        {"TextNom", "klmnop", "KLMNO", "2003", "KLMNOP", true},
        {"TextNom", "D'ALM", "D'ALMEIDA", "", "D'ALM", false},
        {"TextNom", "D'ALMEIDA", "D'ALMEIDA", "4000", "D'ALMEIDA", true},
        {"TextNom", "ZZZ", "", "", "ZZZ", false},
        {"TextNom", "K*", "", "", "K*", false},
        {"TextUtilisateur", "2002", "", "2002", "KLMNO", true},
        {"TextUtilisateur", "4000", "", "4000", "D'ALMEIDA", true},
        {"TextUtilisateur", "9999", "", "9999", "", false},
        {"TextUtilisateur", "100?", "", "100?", "", false},
        {"TextUtilisateur", "'", "", "'", "", false},
    };
    // Each case clears both boxes with signals blocked, so nothing from the previous case runs a
    // lookup or leaks into the next.
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.boite) + " " + c.texte);
        {
            const QSignalBlocker a(f.TextNom), b(f.TextUtilisateur);
            f.TextNom->clear();
            f.TextUtilisateur->clear();
        }
        // Typed character by character into the named control, so the lookups run as a user's
        // keystrokes would run them.
        Type(f, c.boite, QString::fromUtf8(c.texte));
        EXPECT_EQ(Label2(f, 9), QString::fromUtf8(c.candidat));
        EXPECT_EQ(f.TextUtilisateur->text(), QString::fromUtf8(c.badge));
        EXPECT_EQ(f.TextNom->text(), QString::fromUtf8(c.nom));
        EXPECT_EQ(f.SalarieTrouve, c.trouve ? FenComptoir::Vrai : FenComptoir::Faux);
        // The detail labels are only predictable when nothing matched at all: then all six must be
        // empty.
        if (!*c.candidat && !c.trouve) {
            EXPECT_EQ(Details(f), "|||||");
        }
    }

    // A badge read whole while a candidate shows: the candidate stays under the surname box.
    Saisir(*f.TextNom, "KLMN");
    // setText puts in the whole badge at once, so only the full number is looked up. No partial
    // badge is tried.
    f.TextUtilisateur->setText("2003");
    EXPECT_EQ(f.TextNom->text(), "KLMNOP");
    EXPECT_EQ(Label2(f, 9), "KLMNO");
    EXPECT_EQ(Label2(f, 3), "Trois");
    EXPECT_EQ(f.SalarieTrouve, FenComptoir::Vrai);
    // No ExpectMsgBox was queued here, so this also checks that no message box was raised.
    Script().VerifyAllAnswered();
}

// An unmatched surname clears the badge. The lookup on the cleared badge then clears the surname
// box as well.
TEST_F(Comptoir, ASurnameMatchingNobodyEmptiesTheBadgeAndTheDetails)
{
    FenComptoir& f = Ouvrir();
    Type(f, "TextUtilisateur", "1000");
    // Details order applied to employee 1000: first name, profile, site, service, hand size, shoe
    // size.
    EXPECT_EQ(Details(f), "Jean|PRODUCTION|LYON|ATELIER|8|42");
    Saisir(*f.TextNom, "X");
    EXPECT_EQ(f.TextUtilisateur->text(), "");
    EXPECT_EQ(f.TextNom->text(), "") << "through the badge lookup";
    EXPECT_EQ(Details(f), "|||||");
    EXPECT_EQ(f.SalarieTrouve, FenComptoir::Faux);
}

// 1000 is looked up first so its labels are filled. Then 1002, whose fields are Null, must empty
// them rather than leave Jean's values.
TEST_F(Comptoir, NullFieldsClearTheirLabels)
{
    FenComptoir& f = Ouvrir();
    Type(f, "TextUtilisateur", "1000");
    Saisir(*f.TextUtilisateur, "1002"); // DUPONT: no site, service, profile or sizes
    EXPECT_EQ(Details(f), "Ana|||||");
    EXPECT_EQ(f.SalarieTrouve, FenComptoir::Vrai);
}

// Two employees share MARTIN. Selecting by badge 3000 must keep 3000, not fall back to the first
// row with that surname.
TEST_F(Comptoir, ALaterNamesakeStaysSelectedByBadgeAndBySpinButton)
{
    AjouterSalaries();
    FenComptoir& f = Ouvrir();
    Type(f, "TextUtilisateur", "3000");
    EXPECT_EQ(f.TextNom->text(), "MARTIN");
    EXPECT_EQ(Label2(f, 3), "Zoé");
    EXPECT_EQ(f.SalarieTrouve, FenComptoir::Vrai);
    Saisir(*f.TextReference, "1000");
    // The fourth sale, after the three base ones, is recorded for badge 3000 with its own first
    // name, site and profile.
    Key(*f.TextReference, Qt::Key_F12);
    EXPECT_EQ(Stored("select Utilisateur & '|' & Prenom from Ventes where NumVente=4"), "3000|Zoé");
    EXPECT_EQ(Stored("select NomSite & '|' & Profile from DetailVente where NumVente=4"),
              "NANTES|2");

    // The first MARTIN, then one step on: the second.
    Saisir(*f.TextUtilisateur, "1000");
    // From badge 1000 the next row in surname order is the other MARTIN. Up goes back to 1000.
    Click(*f.SpinButton1->DownArrow());
    EXPECT_EQ(f.TextUtilisateur->text(), "3000");
    EXPECT_EQ(Label2(f, 3), "Zoé");
    EXPECT_EQ(f.SalarieTrouve, FenComptoir::Vrai);
    Click(*f.SpinButton1->UpArrow());
    EXPECT_EQ(f.TextUtilisateur->text(), "1000");
    EXPECT_EQ(Label2(f, 3), "Jean");
}

// The spin button walks the employees in surname order. Going past either end empties the boxes,
// and the next press restarts from the first row.
TEST_F(Comptoir, TheSpinButtonStopsEmptyAtBothEnds)
{
    FenComptoir& f = Ouvrir();
    // In surname order: DUPONT, DURAND, MARTIN.
    Click(*f.SpinButton1->DownArrow());
    EXPECT_EQ(f.TextNom->text(), "DURAND") << "the list stands on its first row at load";
    Click(*f.SpinButton1->DownArrow());
    EXPECT_EQ(f.TextNom->text(), "MARTIN");
    Click(*f.SpinButton1->DownArrow());
    EXPECT_EQ(f.TextNom->text(), "");
    EXPECT_EQ(f.TextUtilisateur->text(), "");
    // The candidate label is appended, and the whole must still be "|||||", so the candidate is
    // cleared too.
    EXPECT_EQ(Details(f) + Label2(f, 9), "|||||");
    Click(*f.SpinButton1->DownArrow());
    EXPECT_EQ(f.TextNom->text(), "DURAND") << "from the first row, the second";

    Click(*f.SpinButton1->UpArrow());
    EXPECT_EQ(f.TextNom->text(), "DUPONT");
    Click(*f.SpinButton1->UpArrow());
    // Up from the first row also empties. The down press that follows then moves from the first
    // row to the second, DURAND.
    EXPECT_EQ(f.TextNom->text(), "");
    EXPECT_EQ(Details(f), "|||||");
    Click(*f.SpinButton1->DownArrow());
    EXPECT_EQ(f.TextNom->text(), "DURAND");
}

TEST_F(Comptoir, ArticleLookups)
{
    // Gives article 1000 a norm, description and technical sheet, so every field shown has a value
    // to check.
    Execute("UPDATE ArticleEnStock SET Norme = 'EN 388', Descriptif = 'Cuir', FicheTech = 'F-1' "
            "WHERE Reference = 1000");
    FenComptoir& f = Ouvrir();
    // "1a0b00" keeps only digits, so the box holds 1000 and the lookup finds GANTS T8.
    Type(f, "TextReference", "1a0b00");
    EXPECT_EQ(f.TextReference->text(), "1000") << "letters are dropped";
    EXPECT_EQ(Label2(f, 7), "GANTS T8");
    EXPECT_EQ(Label2(f, 8), "EN 388");
    EXPECT_EQ(f.TextBox1->toPlainText(), "Cuir");
    EXPECT_EQ(f.TextBox2->toPlainText(), "F-1");
    EXPECT_EQ(f.ArticleTrouve, FenComptoir::Vrai);
    // A backspace leaves 100, which matches no article. The labels, boxes and picture are cleared
    // and the flag goes to Faux.
    Type(f, "TextReference", "\b");
    EXPECT_EQ(f.TextReference->text(), "100");
    EXPECT_EQ(Label2(f, 7), "");
    EXPECT_EQ(f.TextBox1->toPlainText(), "");
    EXPECT_TRUE(f.Image1->isHidden());
    EXPECT_EQ(f.ArticleTrouve, FenComptoir::Faux);
    // After a number that finds nothing, the next keystroke looks again.
    Type(f, "TextReference", "1");
    EXPECT_EQ(Label2(f, 7), "CHAUSSURES P42");
    EXPECT_EQ(f.ArticleTrouve, FenComptoir::Vrai);
    Type(f, "TextReference", "\b");
    // A number too long for an article number finds none.
    Saisir(*f.TextReference, "99999999999999999999");
    EXPECT_EQ(f.ArticleTrouve, FenComptoir::Faux);

    // Lower-case "c42" finds the article whose supplier reference is C42. "C*" finds none, so the
    // asterisk is not a wildcard.
    Type(f, "TextRefFournisseur", "c42");
    EXPECT_EQ(Label2(f, 7), "CHAUSSURES P42");
    EXPECT_EQ(f.ArticleTrouve, FenComptoir::Vrai);
    Saisir(*f.TextRefFournisseur, "C*");
    EXPECT_EQ(f.ArticleTrouve, FenComptoir::Faux);
    Script().VerifyAllAnswered();
}

// The number lookup reads only the sought row: what it shows is still current, a lookup that
// found nothing does not stop the next, an activation keeps or drops the article as the file
// holds it, and the supplier lookup still searches the whole view.
TEST_F(Comptoir, TheNumberLookupReadsTheSoughtRowAsTheFileHoldsItNow)
{
    // The row is renamed and a new article added after the window has read its lists. The lookups
    // below must see both changes.
    FenComptoir& f = Ouvrir();
    Saisir(*f.TextReference, "1000");
    EXPECT_EQ(Label2(f, 7), "GANTS T8");
    Execute("UPDATE ArticleEnStock SET Designation = 'GANTS CUIR' WHERE Reference = 1000");
    Execute("INSERT INTO ArticleEnStock (Reference, Designation, RefFournisseur) "
            "VALUES (1005, 'BOUCHONS', 'B1')");
    // "100" finds nothing. Typing "0" then looks again and shows the renamed GANTS CUIR.
    Saisir(*f.TextReference, "100");
    EXPECT_EQ(f.ArticleTrouve, FenComptoir::Faux);
    Type(f, "TextReference", "0");
    EXPECT_EQ(Label2(f, 7), "GANTS CUIR");
    EXPECT_EQ(f.ArticleTrouve, FenComptoir::Vrai);
    Saisir(*f.TextReference, "1005");
    EXPECT_EQ(Label2(f, 7), "BOUCHONS") << "an article added since the window was opened";

    // Activation checks the selected article against the file again. It stays Vrai while 1005
    // exists, and becomes Faux with an empty label once it has been deleted.
    f.Form_Activate();
    EXPECT_EQ(f.ArticleTrouve, FenComptoir::Vrai);
    EXPECT_EQ(Label2(f, 7), "BOUCHONS");
    Execute("DELETE FROM ArticleEnStock WHERE Reference = 1005");
    f.Form_Activate();
    EXPECT_EQ(f.ArticleTrouve, FenComptoir::Faux);
    EXPECT_EQ(Label2(f, 7), "");

    Saisir(*f.TextRefFournisseur, "C42");
    EXPECT_EQ(Label2(f, 7), "CHAUSSURES P42");
    EXPECT_EQ(f.ArticleTrouve, FenComptoir::Vrai);
}

// Without any article, the number lookup only resets its flag.
TEST_F(Comptoir, WithoutArticlesTheNumberLookupShowsNothing)
{
    // The issue lines go before the articles, leaving an empty stock with no lines left.
    Execute("DELETE FROM DetailVente");
    Execute("DELETE FROM ArticleEnStock");
    FenComptoir& f = Ouvrir();
    Type(f, "TextReference", "1000");
    EXPECT_EQ(f.ArticleTrouve, FenComptoir::Faux);
    EXPECT_EQ(Label2(f, 7), "");
}

// On a generated company, each number shows what the whole view's row of that number showed,
// and an issue records that row.
TEST_F(Comptoir, EveryNumberShowsTheRowOfTheWholeViewOnAGeneratedCompany)
{
    // A generated company in a temporary folder. ChaineConnexion points the window at it, and cn
    // is the test's own connection to the same file.
    database::testing::TempFolder dossier;
    const std::string chemin = dossier.File("zad.MDB");
    const database::data::Volumes volumes = database::testing::SmallCompany();
    database::testing::CreateGenerated(chemin, volumes);
    Global::ChaineConnexion = database::ConnectionString(chemin, database::ZadPassword());
    ado::Connection cn = database::testing::Open(chemin, database::ZadPassword());
    // Some norms Null, which leave their label empty.
    cn.Execute("UPDATE ArticleEnStock SET Norme = NULL, FicheTech = 'F' WHERE Reference % 7 = 0");

    // The row count must equal the generated volume, so the loop below covers every article.
    ado::Recordset vue = database::testing::OpenRecordset(cn, "Stock order by Reference");
    ASSERT_EQ(vue.RecordCount(), volumes.articles);
    // 0, -1 and 99999999 are numbers expected to find nothing. Because the view is ordered by
    // Reference, the last pushed number plus one lies past every article.
    std::vector<long> numeros = {0, -1, 99999999};
    for (; !vue.Eof(); vue.MoveNext())
        numeros.push_back(vb::CLng(vue["Reference"].Value()));
    numeros.push_back(numeros.back() + 1);

    FenComptoir& f = Ouvrir();
    // ConvertNullStr turns a Null field into text, so a Null norm is compared with an empty label.
    auto texte = [&](const char* champ) {
        return QString::fromStdString(FonctionUtilitaires::ConvertNullStr(vue[champ].Value()));
    };
    for (long n : numeros) {
        SCOPED_TRACE(n);
        Saisir(*f.TextReference, QString::number(n));
        // Each search starts at the first bookmark. Eof therefore means no row carries the number,
        // and the window must show nothing.
        vue.Find("Reference =" + std::to_string(n), 0, ado::adSearchForward, ado::adBookmarkFirst);
        if (vue.Eof()) {
            EXPECT_EQ(f.ArticleTrouve, FenComptoir::Faux);
            EXPECT_EQ(Label2(f, 7), "");
            continue;
        }
        EXPECT_EQ(f.ArticleTrouve, FenComptoir::Vrai);
        EXPECT_EQ(Label2(f, 7), texte("Designation"));
        EXPECT_EQ(Label2(f, 8), texte("Norme"));
        EXPECT_EQ(f.TextBox1->toPlainText(), texte("Descriptif"));
        EXPECT_EQ(f.TextBox2->toPlainText(), texte("FicheTech"));
    }

    // The issue's line holds the sought row's fields.
    const std::string champs = "Reference & '|' & Designation & '|' & PrixAchatUnit & '|' & "
                               "NomFamille & '|' & CodeFournisseur & '|' & Societe & '|' & "
                               "Taille & '|' & RefFournisseur & '|' & CodeArticle";
    // The smallest badge is always an existing employee in the generated file.
    const std::string badge = database::testing::Text(
        database::testing::OpenRecordset(cn, "select min(NoBadge) from Utilisateurs")
            .Fields(0L)
            .Value());
    // numeros[3] is the first real reference after the three invented numbers. With ten articles
    // the list holds fourteen numbers, and numeros[7] is the fifth article.
    for (long n : {numeros[3], numeros[numeros.size() / 2]}) {
        SCOPED_TRACE(n);
        Saisir(*f.TextUtilisateur, QString::fromStdString(badge));
        Saisir(*f.TextReference, QString::number(n));
        ASSERT_EQ(f.SalarieTrouve, FenComptoir::Vrai);
        // F12 records the issue. The newest sale's line is then compared field for field with the
        // Stock row of the same reference.
        Key(*f.TextReference, Qt::Key_F12);
        ado::Recordset ligne =
            database::testing::OpenRecordset(cn, "select " + champs +
                                                     " from DetailVente where NumVente = "
                                                     "(select max(NumVente) from Ventes)");
        ado::Recordset article = database::testing::OpenRecordset(
            cn, "select " + champs + " from Stock where Reference = " + std::to_string(n));
        ASSERT_FALSE(ligne.Eof());
        EXPECT_EQ(database::testing::Text(ligne.Fields(0L).Value()),
                  database::testing::Text(article.Fields(0L).Value()));
    }
}

// The list text is the supplier reference cut or padded to 20 characters, followed by the
// designation. The 25-character reference keeps its first 20, while C42 gets 17 spaces.
TEST_F(Comptoir, TheSupplierReferenceListChoosesItsArticleWholeReferenceIncluded)
{
    Execute("INSERT INTO ArticleEnStock (Reference, Designation, RefFournisseur, QteEnStock) "
            "VALUES (1003, 'MASQUE', 'ABCDEFGHIJKLMNOPQRSTUVWXY', 5)");
    FenComptoir& f = Ouvrir();
    // Two base articles plus the one inserted make three entries, listed in supplier-reference
    // order A, C, G.
    ASSERT_EQ(f.Combo1->ListCount(), 3);
    EXPECT_EQ(f.Combo1->List(0), "ABCDEFGHIJKLMNOPQRSTMASQUE");
    EXPECT_EQ(f.Combo1->List(1), "C42                 CHAUSSURES P42");
    EXPECT_EQ(f.Combo1->List(2), "G8                  GANTS T8");
    f.Combo1->SetListIndex(2);
    EXPECT_EQ(f.TextRefFournisseur->text(), "G8");
    EXPECT_EQ(f.ArticleTrouve, FenComptoir::Vrai);
    // Choosing the cut entry still puts the whole 25-character reference in the box, and finds
    // MASQUE.
    f.Combo1->SetListIndex(0);
    EXPECT_EQ(f.TextRefFournisseur->text(), "ABCDEFGHIJKLMNOPQRSTUVWXY");
    EXPECT_EQ(Label2(f, 7), "MASQUE");
    EXPECT_EQ(f.ArticleTrouve, FenComptoir::Vrai);
}

TEST_F(Comptoir, AnIssueIsRecordedAndTheWindowMadeReadyForTheNext)
{
    FenComptoir& f = Ouvrir();
    Preparer(f);
    // One issue: sale 4 with total 1.5, one line for article 1000, and the stock going from 10 to
    // 9.
    Click(f, "CmdSave");

    EXPECT_EQ(Stored("select Utilisateur & '|' & Nom & '|' & Prenom & '|' & TypeMouvement & '|' "
                     "& Total from Ventes where NumVente=4"),
              "1000|MARTIN|Jean|3|1.5");
    EXPECT_EQ(Stored("select Reference & '|' & Quantite & '|' & NomFamille & '|' & NoFamille & "
                     "'|' & NomSite & '|' & NoService & '|' & Profile & '|' & Societe & '|' & "
                     "Taille & '|' & RefFournisseur & '|' & CodeArticle from DetailVente "
                     "where NumVente=4"),
              "1000|1|GANTS|1|LYON|2|1|GANTERIE DE L'EST|8|G8|1");
    EXPECT_EQ(Stored("select QteEnStock from ArticleEnStock where Reference=1000"), "9");

    // After recording, every box and label is emptied, both flags are Faux and focus returns to
    // the badge box for the next employee.
    EXPECT_EQ(f.TextReference->text(), "");
    EXPECT_EQ(f.TextUtilisateur->text(), "");
    EXPECT_EQ(f.TextNom->text(), "");
    EXPECT_EQ(Details(f), "|||||");
    EXPECT_EQ(f.SalarieTrouve, FenComptoir::Faux);
    EXPECT_EQ(f.ArticleTrouve, FenComptoir::Faux);
    EXPECT_EQ(QApplication::focusWidget(), f.TextUtilisateur);
    EXPECT_TRUE(f.LabelMessage->isVisible());
    EXPECT_EQ(f.LabelMessage->Caption(), "ENREGISTREMENT OK");
    // The next lookup hides the confirmation.
    Type(f, "TextUtilisateur", "1");
    EXPECT_FALSE(f.LabelMessage->isVisible());
}

TEST_F(Comptoir, F12IssuesOnceInEachBoxAndEnterInTheBadgeBoxWritesNothing)
{
    FenComptoir& f = Ouvrir();
    // Starts at the three base sales. Each box's F12 must add exactly one, giving 4, 5 and then 6.
    int attendu = 3;
    for (QLineEdit* boite : {f.TextReference, f.TextRefFournisseur, f.TextUtilisateur}) {
        SCOPED_TRACE(boite->objectName().toStdString());
        // Redone every time because each recorded issue resets the window.
        Preparer(f);
        Key(*boite, Qt::Key_F12);
        EXPECT_EQ(Ventes(), std::to_string(++attendu));
    }
    Preparer(f);
    // Enter in the badge box records nothing. It only moves focus on to the reference box.
    Key(*f.TextUtilisateur, Qt::Key_Return);
    EXPECT_EQ(Ventes(), std::to_string(attendu));
    EXPECT_EQ(QApplication::focusWidget(), f.TextReference) << "Enter moves on";
    // F12 on the window itself.
    Key(f, Qt::Key_F12);
    EXPECT_EQ(Ventes(), std::to_string(attendu + 1));
}

// An article found through its supplier reference is kept when the window resets after an issue.
// The next employee's F12 therefore issues it again.
TEST_F(Comptoir, AnArticleFoundByItsSupplierReferenceStaysForTheNextEmployee)
{
    FenComptoir& f = Ouvrir();
    Type(f, "TextUtilisateur", "1000");
    Type(f, "TextRefFournisseur", "C42");
    Key(*f.TextRefFournisseur, Qt::Key_F12);
    EXPECT_EQ(f.ArticleTrouve, FenComptoir::Vrai);
    EXPECT_EQ(f.TextRefFournisseur->text(), "C42");
    EXPECT_EQ(Label2(f, 7), "CHAUSSURES P42");
    Type(f, "TextUtilisateur", "1001");
    Key(*f.TextUtilisateur, Qt::Key_F12);
    // Two lines for article 1001 after the base sales: sale 4 for badge 1000 and sale 5 for badge
    // 1001. The two issues leave its stock at 1.
    EXPECT_EQ(Stored("select count(*) from DetailVente where Reference=1001 and NumVente>3"), "2");
    EXPECT_EQ(Stored("select Utilisateur from Ventes where NumVente=5"), "1001");
    EXPECT_EQ(Stored("select QteEnStock from ArticleEnStock where Reference=1001"), "1");
}

// Another workstation changed the stock since the window read the article: the issue takes its
// unit from the stock as the file holds it, not from the window's copy.
TEST_F(Comptoir, AnIssueCountsFromTheStockAsTheFileHoldsIt)
{
    FenComptoir& f = Ouvrir();
    Preparer(f);
    // The stock is changed behind the window to 7. The issue must leave 6, not 9 from the 10 it
    // read.
    Execute("UPDATE ArticleEnStock SET QteEnStock = 7 WHERE Reference = 1000");
    Click(f, "CmdSave");
    EXPECT_EQ(Stored("select QteEnStock from ArticleEnStock where Reference=1000"), "6");
    EXPECT_EQ(Ventes(), "4");
}

TEST_F(Comptoir, WithoutEmployeeOrArticleNothingIsWritten)
{
    FenComptoir& f = Ouvrir();
    Type(f, "TextUtilisateur", "1000");
    // The message is queued before the click. The box text shown joins the title Erreur and the
    // message with a CR LF.
    Script().ExpectMsgBox(forms::vbOK, "Pas d'article ou de salarié correspondant!");
    Click(f, "CmdSave");
    EXPECT_EQ(Script().Boxes().back().text, "Erreur\r\nPas d'article ou de salarié correspondant!");
    // The badge stays and no sale is written, so the user can add the article and try again.
    EXPECT_EQ(f.TextUtilisateur->text(), "1000");
    EXPECT_EQ(Ventes(), "3");
    // An article at 0 goes to -1.
    Execute("UPDATE ArticleEnStock SET QteEnStock = 0 WHERE Reference = 1001");
    Type(f, "TextReference", "1001");
    Click(f, "CmdSave");
    EXPECT_EQ(Stored("select QteEnStock from ArticleEnStock where Reference=1001"), "-1");
}

TEST_F(Comptoir, AFailingLineWritesNothingAndKeepsTheEmployeeAndTheArticle)
{
    FenComptoir& f = Ouvrir();
    Preparer(f);
    // The trigger makes every DetailVente insert fail. The sale header and the stock change must
    // not survive that failure either.
    Trigger("CREATE TRIGGER Refus BEFORE INSERT ON DetailVente BEGIN "
            "SELECT RAISE(ABORT, 'ligne refusee'); END");
    Script().ExpectMsgBox(forms::vbOK, "EnregistrerVente");
    Key(*f.TextReference, Qt::Key_F12);
    // Still three sales and ten in stock: nothing of the failed issue remains in the file.
    EXPECT_EQ(Ventes(), "3");
    EXPECT_EQ(Stored("select QteEnStock from ArticleEnStock where Reference=1000"), "10");
    EXPECT_FALSE(f.LabelMessage->isVisible());
    // The employee and the article stay, and the same press records the issue once the file
    // takes it.
    EXPECT_EQ(f.TextUtilisateur->text(), "1000");
    EXPECT_EQ(f.TextReference->text(), "1000");
    EXPECT_EQ(f.SalarieTrouve, FenComptoir::Vrai);
    EXPECT_EQ(f.ArticleTrouve, FenComptoir::Vrai);
    // Once the trigger is dropped, the same F12 records sale 4 and resets the window.
    Trigger("DROP TRIGGER Refus");
    Key(*f.TextReference, Qt::Key_F12);
    EXPECT_EQ(Ventes(), "4");
    EXPECT_EQ(f.TextUtilisateur->text(), "");
}

// A tall picture is 2850 twips high; a wide one as wide as the window leaves it room for.
TEST_F(Comptoir, ThePictureKeepsItsProportionsWithinTheWindow)
{
    // ' gants ' has spaces and lower case, yet the picture is found in the file GANTS.JPG below.
    Execute("UPDATE ArticleEnStock SET Image = ' gants ' WHERE Reference = 1000");
    Execute("UPDATE ArticleEnStock SET Image = 'casse' WHERE Reference = 1001");
    const std::string dossier = Global::CheminImages + "/";
    FenComptoir& f = Ouvrir();
    // Each call writes a new image of the given pixel size over GANTS.JPG and looks the article up
    // again. The picture must stay inside the window's width.
    auto montrer = [&](int largeur, int hauteur) {
        QImage image(largeur, hauteur, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(QString::fromStdString(dossier + "GANTS.JPG")));
        Saisir(*f.TextReference, "1000");
        EXPECT_TRUE(f.Image1->isVisible());
        EXPECT_LE(f.Image1->geometry().right(), f.width()) << largeur;
    };
    // Tall, 100 by 200: the height is held at 2850 twips and the width follows in proportion, 2850
    // × 100 / 200 = 1425.
    montrer(100, 200);
    EXPECT_EQ(forms::HeightTwips(*f.Image1), 2850);
    EXPECT_EQ(forms::WidthTwips(*f.Image1), 1425);
    // 190 by 130 still fits the window at full height, so only the width grows.
    montrer(190, 130);
    EXPECT_EQ(forms::HeightTwips(*f.Image1), 2850);
    EXPECT_EQ(forms::WidthTwips(*f.Image1), 4155);
    // 200 by 100 would be too wide at full height. It is scaled down so the height falls under
    // 2850 while keeping two to one within two pixels.
    montrer(200, 100);
    EXPECT_LT(forms::HeightTwips(*f.Image1), 2850);
    EXPECT_NEAR(f.Image1->width(), 2 * f.Image1->height(), 2);
    // An unreadable file: the error report, and the article stays selected.
    std::ofstream(dossier + "casse.jpg") << "pas une image";
    Script().ExpectMsgBox(forms::vbOK, "ChargerImage");
    // The unreadable casse.jpg raises the ChargerImage report, but the article stays found and no
    // pixmap is shown.
    Saisir(*f.TextReference, "1001");
    EXPECT_EQ(f.ArticleTrouve, FenComptoir::Vrai);
    EXPECT_TRUE(f.Image1->pixmap().isNull());
    // No file: no picture.
    std::filesystem::remove(dossier + "GANTS.JPG");
    // With GANTS.JPG removed, the picture is hidden rather than left showing the previous image.
    Saisir(*f.TextReference, "1000");
    EXPECT_TRUE(f.Image1->isHidden());
}

// The opening reads the employees and articles once: its activation finds them as the load read
// them, and only a later activation reads them again.
TEST_F(Comptoir, TheOpeningReadsTheListsOnce)
{
    // Loaded without being shown. The employees are read here, before badge 5000 exists.
    FenComptoir& f = forms::form<FenComptoir>(); // loaded
    Execute("INSERT INTO Utilisateurs (NoBadge, Nom, Prenom) VALUES ('5000', 'NOUVEAU', 'Léa')");
    // The activation that follows a load reuses the lists read at that load, so 5000 is not found
    // yet.
    f.Show(); // and activated
    Saisir(*f.TextUtilisateur, "5000");
    EXPECT_EQ(f.SalarieTrouve, FenComptoir::Faux);
    // A later activation reads the lists again, and 5000 is found.
    f.Form_Activate();
    Saisir(*f.TextUtilisateur, "5000");
    EXPECT_EQ(Label2(f, 3), "Léa");
}

TEST_F(Comptoir, ClosingHidesAndReopeningReadsNewEmployeesAndArticles)
{
    FenComptoir& f = Ouvrir();
    Type(f, "TextUtilisateur", "1001");
    // Closing only hides: the form stays loaded with its boxes and flags as they were.
    Click(f, "CmdClose");
    EXPECT_TRUE(f.isHidden());
    EXPECT_TRUE(forms::IsLoaded<FenComptoir>());
    Execute("INSERT INTO Utilisateurs (NoBadge, Nom, Prenom) VALUES ('5000', 'NOUVEAU', 'Léa')");
    Execute("INSERT INTO ArticleEnStock (Reference, Designation, RefFournisseur) "
            "VALUES (1004, 'BOUCHONS', 'B1')");
    // Ouvrir's activation rereads the lists. It brings in the new employee and article, and the
    // supplier list grows from two entries to three.
    FenComptoir& g = Ouvrir();
    EXPECT_EQ(&g, &f);
    EXPECT_EQ(g.TextUtilisateur->text(), "1001") << "the same window, as it was left";
    EXPECT_EQ(g.SalarieTrouve, FenComptoir::Vrai);
    EXPECT_EQ(Label2(g, 3), "Paul");
    EXPECT_EQ(g.Combo1->ListCount(), 3);
    Saisir(*g.TextUtilisateur, "5000");
    EXPECT_EQ(Label2(g, 3), "Léa");
    Saisir(*g.TextReference, "1004");
    EXPECT_EQ(Label2(g, 7), "BOUCHONS");
}

} // namespace
