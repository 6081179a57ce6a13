// The issue history: headers newest first with the lines of the current one, its search modes,
// the money format, and that it writes nothing.

#include "harnix/distribution/FrmVente.h"

#include "tests/harnix/database/GeneratedCompany.h"
#include "tests/harnix/distribution/ComptoirFixture.h"

#include "platform/ado/Text.h"
#include "platform/forms/MousePointer.h"
#include "platform/forms/Registry.h"
#include "platform/vb/Convert.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QScrollBar>
#include <QTableView>
#include <sqlite3.h>

namespace {

using forms::testing::Click;

// The statements that the connections opened after Start run, as SQLite runs them (translated),
// until Stop.
namespace Statements {

std::vector<std::string>& Lus()
{
    static std::vector<std::string> lus;
    return lus;
}

bool actif = false;

int Noter(unsigned, void*, void* statement, void*)
{
    if (actif)
        Lus().emplace_back(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
    return 0;
}

int Suivre(sqlite3* db, const char**, const sqlite3_api_routines*)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, Noter, nullptr);
    return SQLITE_OK;
}

void Start()
{
    Lus().clear();
    actif = true;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(Suivre));
}

std::vector<std::string> Stop()
{
    actif = false;
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(Suivre));
    return Lus();
}

} // namespace Statements
using forms::testing::Type;

class Historique : public distribution::testing::DistributionTest
{
protected:
    FrmVente& Ouvrir()
    {
        FrmVente& f = forms::form<FrmVente>();
        f.Show();
        f.Form_Activate();
        return f;
    }

    static std::string Courant(FrmVente& f)
    {
        return database::testing::Text(f.data1->Recordset()["NumVente"].Value());
    }

    static QString Cellule(forms::DataGrid& grille, int ligne, int colonne)
    {
        QAbstractItemModel* m = grille.View()->model();
        return m->data(m->index(ligne, colonne)).toString();
    }

    static int Lignes(forms::DataGrid& grille) { return grille.View()->model()->rowCount(); }

    // Each shown header's number, in the recordset's order.
    static std::vector<std::string> Numeros(const ado::Recordset& rs)
    {
        long champ = 0;
        while (rs.Fields(champ).Name() != "NumVente")
            ++champ;
        std::vector<std::string> numeros;
        for (long i = 1; i <= rs.RecordCount(); ++i)
            numeros.push_back(database::testing::Text(rs.ValueAt(i, champ)));
        return numeros;
    }

    // The search box emptied, then the text typed.
    static void Chercher(FrmVente& f, const QString& texte)
    {
        Click(*f.TextCherche);
        Type(*f.TextCherche, texte);
    }
};

TEST_F(Historique, ShowsTheNewestMovementFirstWithItsLines)
{
    Execute("UPDATE Ventes SET Total = 1234.5, Ticket = 'T-2' WHERE NumVente = 2");
    FrmVente& f = Ouvrir();
    EXPECT_EQ(f.Caption(), "Détail de consomation");
    EXPECT_EQ(f.Mode(), FrmVente::ModeDate);
    ASSERT_EQ(Lignes(*f.DBGrid1), 3);
    EXPECT_EQ(Cellule(*f.DBGrid1, 0, 0), "3");
    EXPECT_EQ(Cellule(*f.DBGrid1, 1, 0), "2");
    EXPECT_EQ(Cellule(*f.DBGrid1, 1, 5), QString::fromUtf8("1\u00A0234,50 €"));
    EXPECT_EQ(Courant(f), "3");
    ASSERT_EQ(Lignes(*f.DBGrid2), 1);
    EXPECT_EQ(Cellule(*f.DBGrid2, 0, 0), " 3,00");
    EXPECT_EQ(Cellule(*f.DBGrid2, 0, 2), "CHAUSSURES P42");
    EXPECT_EQ(Cellule(*f.DBGrid2, 0, 3), QString::fromUtf8("40,00 €"));
    EXPECT_EQ(Cellule(*f.DBGrid2, 0, 5), "");

    // The lines follow the header row; the ticket box too.
    f.data1->MoveNext();
    EXPECT_EQ(f.TextTicket->Text(), "T-2");
    EXPECT_EQ(Lignes(*f.DBGrid2), 2);
    // Nothing in the window takes typing.
    EXPECT_FALSE(f.DBGrid1->AllowUpdate());
    EXPECT_FALSE(f.DBGrid2->AllowUpdate());
    EXPECT_TRUE(f.TextTicket->Locked());
}

TEST_F(Historique, IdenticalLinesAllShowAndAHeaderWithoutLinesShowsNone)
{
    Execute("INSERT INTO DetailVente (NumVente, Reference, Designation, Quantite, PrixAchatUnit) "
            "VALUES (3, 1001, 'CHAUSSURES P42', 1, 40)");
    Execute("INSERT INTO Ventes (LaDate, Utilisateur) VALUES ('2024-05-01 08:00:00', '1000')");
    FrmVente& f = Ouvrir();
    EXPECT_EQ(Courant(f), "4");
    EXPECT_EQ(Lignes(*f.DBGrid2), 0);
    EXPECT_EQ(Cellule(*f.DBGrid1, 0, 5), "");
    f.data1->MoveNext();
    EXPECT_EQ(Courant(f), "3");
    EXPECT_EQ(Lignes(*f.DBGrid2), 2);
}

TEST_F(Historique, TheDateSearchLandsOnTheNewestMovementOnOrBeforeTheDay)
{
    FrmVente& f = Ouvrir();
    struct Cas
    {
        const char* texte;
        const char* numero;
    };
    const Cas cas[] = {
        {"25/03/2024", "2"},
        {"02/04/2024", "3"},
        {"19/03/2024", "1"},
        {"01/01/2000", "3"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.texte);
        Chercher(f, c.texte);
        EXPECT_EQ(Courant(f), c.numero);
    }
    // A moment given whole: on or before it.
    f.TextCherche->setText("20/03/2024 09:00");
    EXPECT_EQ(Courant(f), "1");
    f.TextCherche->setText("20/03/2024 09:30");
    EXPECT_EQ(Courant(f), "2");
    // Seven characters do not search; the eighth does (5/4/2020: nothing so old, the first row).
    f.data1->MoveLast();
    Chercher(f, "05/04/2");
    EXPECT_EQ(Courant(f), "1");
    Type(*f.TextCherche, "0");
    EXPECT_EQ(Courant(f), "3");
    // Letters are dropped in this mode; a text that is no date is emptied.
    Chercher(f, "ab12");
    EXPECT_EQ(f.TextCherche->text(), "12");
    Chercher(f, "99/99/99");
    EXPECT_EQ(f.TextCherche->text(), "");
}

TEST_F(Historique, BadgeAndNameSearchGoOnFromTheCurrentRow)
{
    Execute("INSERT INTO Ventes (LaDate, Utilisateur, Nom, TypeMouvement) "
            "VALUES ('2024-05-01 08:00:00', '4000', 'D''ALMEIDA', 3)");
    FrmVente& f = Ouvrir();
    // In name order: D'ALMEIDA (4), DURAND (3), MARTIN (2, 1).
    Click(f, "SSOptionNom");
    EXPECT_EQ(f.Mode(), FrmVente::ModeNom);
    Chercher(f, "d'a");
    EXPECT_EQ(Courant(f), "4");
    EXPECT_EQ(f.TextCherche->text(), "d'a");
    Chercher(f, "m");
    EXPECT_EQ(Courant(f), "2");
    // From MARTIN on, no D: back to the first row; then du, then dup from there on.
    Type(*f.TextCherche, "\bd");
    EXPECT_EQ(Courant(f), "4");
    Type(*f.TextCherche, "u");
    EXPECT_EQ(Courant(f), "3");
    Type(*f.TextCherche, "p");
    EXPECT_EQ(Courant(f), "4");
    Chercher(f, "m*");
    EXPECT_EQ(Courant(f), "4") << "a typed * is no wildcard";

    // A click on the Salarié heading: the badge-number mode, sorted by badge.
    emit f.DBGrid1->HeadClick(2);
    EXPECT_TRUE(f.SSOptionClient->Value());
    EXPECT_EQ(f.Mode(), FrmVente::ModeSalarie);
    EXPECT_EQ(Cellule(*f.DBGrid1, 0, 2), "1000");
    Chercher(f, "1001");
    EXPECT_EQ(Courant(f), "3");
    emit f.DBGrid1->HeadClick(1);
    EXPECT_EQ(f.Mode(), FrmVente::ModeDate);
    EXPECT_EQ(Cellule(*f.DBGrid1, 0, 0), "4");
}

// A generated company of more headers than the opening reads, with equal dates and a header
// without a date; the headers in the order the window gave when it read them all again after
// sorting them: by date, newest first, and on equal dates or no date as the read gave them,
// newest number first.
class HistoriqueGenere : public Historique
{
protected:
    void SetUp() override
    {
        Historique::SetUp();
        const std::string chemin = dossier.File("zad.MDB");
        database::testing::CreateGenerated(chemin, database::testing::SmallCompany());
        Global::ChaineConnexion = database::ConnectionString(chemin, database::ZadPassword());
        cn = database::testing::Open(chemin, database::ZadPassword());
        cn.Execute("INSERT INTO Ventes (LaDate, Utilisateur, Nom, TypeMouvement) SELECT LaDate, "
                   "Utilisateur, Nom, 3 FROM Ventes WHERE NumVente IN (5, 50, 500)");
        cn.Execute(
            "INSERT INTO Ventes (Utilisateur, Nom, TypeMouvement) VALUES ('1', 'SANS DATE', 3)");
        tous = database::testing::OpenRecordset(cn, "Ventes Order by NumVente Desc");
    }

    // Every header's number in the order of a sort of the rows read.
    std::vector<std::string> Attendus(const char* tri)
    {
        tous.SetSort(tri);
        return Numeros(tous);
    }

    // The first header from the start of a sort of the rows read that meets the criterion.
    std::string Premier(const char* tri, const std::string& critere)
    {
        tous.SetSort(tri);
        tous.Find(critere, 0, ado::adSearchForward, ado::adBookmarkFirst);
        return database::testing::Text(tous["NumVente"].Value());
    }

    // The list scrolled to its end until it reads no more.
    static void Defiler(FrmVente& f)
    {
        QScrollBar* barre = f.DBGrid1->View()->verticalScrollBar();
        for (long avant = -1; avant != f.data1->Recordset().RecordCount();) {
            avant = f.data1->Recordset().RecordCount();
            barre->setValue(barre->maximum());
        }
    }

    // The list scrolled to its top until it reads no more before its first row.
    static void DefilerHaut(FrmVente& f)
    {
        QScrollBar* barre = f.DBGrid1->View()->verticalScrollBar();
        for (long avant = -1; avant != f.data1->Recordset().RecordCount();) {
            avant = f.data1->Recordset().RecordCount();
            if (barre->value() == 0)
                barre->setValue(1);
            barre->setValue(0);
        }
    }

    // How SQLite runs a statement of its own dialect on the file, a line per step of its plan.
    std::string Plan(const std::string& sql)
    {
        sqlite3_stmt* plan = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(cn.Handle(), ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &plan,
                                     nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(cn.Handle());
        std::string texte;
        while (sqlite3_step(plan) == SQLITE_ROW)
            texte +=
                reinterpret_cast<const char*>(sqlite3_column_text(plan, 3)) + std::string("\n");
        sqlite3_finalize(plan);
        return texte;
    }

    database::testing::TempFolder dossier;
    ado::Connection cn;
    ado::Recordset tous;
};

TEST_F(HistoriqueGenere, OpensOnTheNewestHeadersAndScrollingReadsEveryOneInOrder)
{
    const std::vector<std::string> attendus = Attendus("Ladate Desc");
    ASSERT_GT(attendus.size(), size_t(2 * FrmVente::Tranche));

    FrmVente& f = forms::form<FrmVente>();
    f.Show();
    EXPECT_EQ(Numeros(f.data1->Recordset()),
              std::vector<std::string>(attendus.begin(), attendus.begin() + FrmVente::Tranche));
    EXPECT_EQ(Courant(f), attendus.front());
    EXPECT_EQ(std::to_string(Lignes(*f.DBGrid2)),
              database::testing::Text(
                  database::testing::OpenRecordset(
                      cn, "SELECT COUNT(*) FROM DetailVente WHERE NumVente = " + attendus.front())
                      .Fields(0L)
                      .Value()));
    EXPECT_GT(Lignes(*f.DBGrid2), 0);

    // The list read further stays where it was scrolled to.
    QScrollBar* barre = f.DBGrid1->View()->verticalScrollBar();
    barre->setValue(barre->maximum());
    const int fin = barre->value();
    ASSERT_GT(fin, 0);
    ASSERT_GT(f.data1->Recordset().RecordCount(), FrmVente::Tranche);
    EXPECT_EQ(barre->value(), fin);
    EXPECT_LT(barre->value(), barre->maximum());

    Defiler(f);
    EXPECT_EQ(Numeros(f.data1->Recordset()), attendus);
    EXPECT_EQ(Courant(f), attendus.front()) << "scrolling leaves the current header";
    EXPECT_EQ(Lignes(*f.DBGrid1), int(attendus.size()));
}

TEST_F(HistoriqueGenere, TheLastHeaderReadLeadsToTheNextOnes)
{
    const std::vector<std::string> attendus = Attendus("Ladate Desc");
    FrmVente& f = forms::form<FrmVente>();
    f.Show();
    f.data1->MoveLast();
    EXPECT_EQ(Courant(f), attendus[FrmVente::Tranche - 1]);
    ASSERT_GT(f.data1->Recordset().RecordCount(), FrmVente::Tranche);
    f.data1->MoveNext();
    EXPECT_EQ(Courant(f), attendus[FrmVente::Tranche]);
}

// Searches whose answer lies beyond the headers read reach it, in each order: typed key by key,
// each key lands where the same search on the whole journal read lands (from the header the key
// before found; the first header when nothing is found), Null keys, accents and letter case
// included. The list then holds the headers around the answer in their order, and scrolling it
// up and down reads the whole journal in that order.
TEST_F(HistoriqueGenere, SearchesLandAsOnTheWholeJournalAndScrollingReadsItAll)
{
    cn.Execute("INSERT INTO Ventes (LaDate, Utilisateur, Nom, TypeMouvement) VALUES "
               "('2025-01-02 08:00:00', NULL, NULL, 3), ('2025-01-03 08:00:00', '9001', "
               "'ÉRIC', 3), ('2025-01-04 08:00:00', '9002', 'éric', 3), ('2025-01-05 08:00:00', "
               "'9003', 'Eric', 3), ('2025-01-06 08:00:00', '9004', 'ÉRICA', 3)");
    tous.Requery();
    ado::Recordset derniers =
        database::testing::OpenRecordset(cn, "SELECT MAX(Nom), MAX(Utilisateur) FROM Ventes");
    const std::string nom = database::testing::Text(derniers.Fields(0L).Value());
    const std::string badge = database::testing::Text(derniers.Fields(1L).Value());
    struct Cas
    {
        const char* option;
        const char* champ;
        std::string texte;
    };
    const Cas cas[] = {
        {"SSOptionNom", "Nom", nom},
        {"SSOptionNom", "Nom", "éri"},
        {"SSOptionNom", "Nom", "ÉRICA"},
        {"SSOptionNom", "Nom", "ZZQ"},
        {"SSOptionNom", "Nom", "m" + nom},
        {"SSOptionClient", "Utilisateur", badge},
        {"SSOptionClient", "Utilisateur", "9003"},
    };
    FrmVente& f = forms::form<FrmVente>();
    f.Show();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.texte);
        f.Form_Activate();
        Click(f, c.option);
        Click(*f.TextCherche);
        std::string attendu = Courant(f);
        tous.SetSort(c.champ);
        const QString texte = QString::fromStdString(c.texte);
        for (qsizetype n = 1; n <= texte.size(); ++n) {
            Type(*f.TextCherche, texte.mid(n - 1, 1));
            tous.Find("NumVente =" + attendu, 0, ado::adSearchForward, ado::adBookmarkFirst);
            tous.Find(
                std::string(c.champ) + " like '" +
                    ado::DoubledQuotes(ado::LikeLiteral(vb::UCase(texte.left(n).toStdString()))) +
                    "*'",
                0, ado::adSearchForward);
            if (tous.Eof())
                tous.MoveFirst();
            attendu = database::testing::Text(tous["NumVente"].Value());
            EXPECT_EQ(Courant(f), attendu) << texte.left(n).toStdString();
        }
    }

    // By name, the last name's headers: the list starts further than the first header; scrolled
    // up then down, it holds the whole journal in name order, the Null name first.
    f.Form_Activate();
    Click(f, "SSOptionNom");
    Chercher(f, QString::fromStdString(nom));
    const std::vector<std::string> parNom = Attendus("Nom");
    ASSERT_NE(Numeros(f.data1->Recordset()).front(), parNom.front());
    EXPECT_EQ(Courant(f), Premier("Nom", "Nom like '" + nom + "*'"));
    DefilerHaut(f);
    Defiler(f);
    EXPECT_EQ(Numeros(f.data1->Recordset()), parNom);
    EXPECT_EQ(Courant(f), Premier("Nom", "Nom like '" + nom + "*'"));

    // By date, the journal's first day, then the header without a date at the end.
    f.Form_Activate();
    ado::Recordset jour = database::testing::OpenRecordset(
        cn, "SELECT MIN(LaDate) FROM Ventes WHERE LaDate IS NOT NULL");
    const vb::Date plusAncien = vb::CDate(jour.Fields(0L).Value());
    const QString texte = QString::fromStdString(vb::Format(vb::Variant(plusAncien), "dd/mm/yyyy"));
    Chercher(f, texte);
    const std::string premierJour =
        Premier("Ladate Desc",
                "(LaDate)<#" +
                    vb::Format(vb::Variant(vb::DateAdd("d", 1, plusAncien)), "mm/dd/yyyy") + "#");
    EXPECT_EQ(Courant(f), premierJour);
    EXPECT_EQ(f.TextCherche->text(), texte);
    const std::vector<std::string> parDate = Attendus("Ladate Desc");
    ASSERT_NE(Numeros(f.data1->Recordset()).front(), parDate.front());
    DefilerHaut(f);
    Defiler(f);
    EXPECT_EQ(Numeros(f.data1->Recordset()), parDate);
    // A later day found further up the list, then a day before the journal: its first header.
    Chercher(f, "01/06/2026");
    EXPECT_EQ(Courant(f), Premier("Ladate Desc", "(LaDate)<#06/02/2026#"));
    Chercher(f, "01/01/2000");
    EXPECT_EQ(Courant(f), parDate.front());
}

// Each statement of the searches finds its headers through an index of Ventes: none reads the
// journal whole, and a badge or name search reads the range of its typed text on the index of
// its order (the LIKE alone can use no index).
TEST_F(HistoriqueGenere, SearchesReadTheJournalThroughItsIndexes)
{
    Statements::Start();
    FrmVente& f = forms::form<FrmVente>();
    f.Show();
    ado::Recordset derniers =
        database::testing::OpenRecordset(cn, "SELECT MAX(Nom), MAX(Utilisateur) FROM Ventes");
    Click(f, "SSOptionNom");
    Chercher(f, QString::fromStdString(database::testing::Text(derniers.Fields(0L).Value())));
    Chercher(f, "ZZQ");
    Click(f, "SSOptionClient");
    Chercher(f, QString::fromStdString(database::testing::Text(derniers.Fields(1L).Value())));
    Click(f, "SSOptionDate");
    Chercher(f, "01/01/2021");
    DefilerHaut(f);
    const std::vector<std::string> lus = Statements::Stop();

    int plages = 0;
    for (const std::string& sql : lus) {
        if (sql.find("Ventes") == std::string::npos)
            continue;
        SCOPED_TRACE(sql);
        const std::string plan = Plan(sql);
        // A scan of the table, or of an index without a limit, reads the journal whole.
        EXPECT_EQ(plan.find("SCAN Ventes\n"), std::string::npos) << plan;
        if (plan.find("SCAN Ventes USING") != std::string::npos) {
            EXPECT_NE(sql.find("LIMIT"), std::string::npos) << plan;
        }
        if (sql.find("like") != std::string::npos || sql.find("LIKE") != std::string::npos) {
            ++plages;
            EXPECT_TRUE(plan.find("INDEX VentesNom (Nom>? AND Nom<?)") != std::string::npos ||
                        plan.find("INDEX VentesUtilisateur (Utilisateur>? AND Utilisateur<?)") !=
                            std::string::npos)
                << plan;
        }
    }
    EXPECT_GE(plages, 3);
}

// A search whose answer lies beyond the headers read draws the window with the wait pointer
// while it reads (each key makes the window to be drawn again, as if uncovered meanwhile), and
// leaves the pointer as it was.
TEST_F(HistoriqueGenere, SearchesBeyondTheHeadersReadKeepTheWindowDrawn)
{
    FrmVente& f = forms::form<FrmVente>();
    f.Show();
    struct Temoin : QObject
    {
        QWidget* fenetre = nullptr;
        int peintures = 0;
        bool eventFilter(QObject* objet, QEvent* e) override
        {
            if (objet != fenetre && e->type() == QEvent::KeyPress)
                fenetre->update();
            peintures += objet == fenetre && e->type() == QEvent::Paint &&
                         forms::MousePointer() == forms::MousePointer::Hourglass;
            return false;
        }
    } temoin;
    temoin.fenetre = &f;
    f.installEventFilter(&temoin);
    f.TextCherche->installEventFilter(&temoin);
    ado::Recordset derniers =
        database::testing::OpenRecordset(cn, "SELECT MAX(Nom), MAX(Utilisateur) FROM Ventes");
    const std::string nom = database::testing::Text(derniers.Fields(0L).Value());
    const std::string badge = database::testing::Text(derniers.Fields(1L).Value());
    Click(f, "SSOptionNom");
    Chercher(f, QString::fromStdString(nom));
    EXPECT_EQ(Courant(f), Premier("Nom", "Nom like '" + nom + "*'"));
    Click(f, "SSOptionClient");
    Chercher(f, QString::fromStdString(badge));
    EXPECT_EQ(Courant(f), Premier("Utilisateur", "Utilisateur like '" + badge + "*'"));
    EXPECT_GE(temoin.peintures, 2);
    EXPECT_EQ(forms::MousePointer(), forms::MousePointer::Default);
}

TEST_F(Historique, AnEmptyJournalShowsNoLines)
{
    Execute("DELETE FROM DetailVente");
    Execute("DELETE FROM Ventes");
    FrmVente& f = Ouvrir();
    Chercher(f, "01/01/2024");
    Click(f, "SSOptionNom");
    Chercher(f, "DU");
    EXPECT_EQ(Lignes(*f.DBGrid1), 0);
    EXPECT_EQ(Lignes(*f.DBGrid2), 0);
}

TEST_F(Historique, ClosingHidesAndReopeningReadsNewMovements)
{
    FrmVente& f = Ouvrir();
    Click(f, "SSOptionNom");
    Click(f, "CmdClose");
    EXPECT_TRUE(f.isHidden());
    Execute("INSERT INTO Ventes (LaDate, Utilisateur, Nom, TypeMouvement) "
            "VALUES ('2024-06-01 08:00:00', '1002', 'DUPONT', 3)");
    FrmVente& g = Ouvrir();
    EXPECT_EQ(&g, &f);
    EXPECT_EQ(g.Mode(), FrmVente::ModeDate) << "activation applies the date mode";
    EXPECT_EQ(Lignes(*g.DBGrid1), 4);
    EXPECT_EQ(Courant(g), "4");
}

} // namespace
